/*
 * Writes text to a descriptor in full, prepares text for a terminal and asks for the terminal's
 * width. WriteAll sends bytes unchanged, so text that needs filtering has to go through
 * TerminalText first.
 */
#include "platform/console_output.h"

#include <errno.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/utf8.h"

namespace vqx::platform {

Status WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::FromErrno(errno);
    // A write that makes no progress would repeat forever, so it is reported as an I/O error.
    if (n == 0) return Status::FromErrno(EIO);
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return Status();
}

std::string TerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    uint32_t cp = 0;
    const std::size_t length = Utf8SequenceAt(text, at, &cp);
    if (length == 0) {
      // An invalid byte becomes the replacement character, and only that byte is skipped so that
      // decoding can resume at the next one.
      AppendUtf8(out, 0xFFFD);
      ++at;
      continue;
    }
    // Dropping the escape character disarms a sequence but keeps its printable rest: ESC followed
    // by "[31m" leaves "[31m".
    const bool control = (cp < 0x20 && cp != '\n' && cp != '\t') || (cp >= 0x7F && cp <= 0x9F);
    if (!control) out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

int TerminalColumns(int fd) {
  struct winsize size {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace vqx::platform
