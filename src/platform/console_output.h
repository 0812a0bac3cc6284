#pragma once
// Writing a terminal program's output so that a lost write is noticed: a full
// disk behind a redirection (`>/dev/full`), a closed pipe, a vanished terminal.

#include <string>
#include <string_view>

#include "platform/file_service.h"

namespace vqx::platform {

// Writes all of `text` to descriptor `fd` (1 standard output, 2 standard
// error), retrying after EINTR and short writes; a failure carries its errno
// (EPIPE once the reader is gone, with SIGPIPE ignored).
Status WriteAll(int fd, std::string_view text);

// `text` as it may reach a terminal: without control characters (C0 but line
// feed and tab, DEL, C1), so that a language file or a path holding escape
// sequences cannot retitle, recolour or rewrite the user's terminal; bytes
// that are not UTF-8 become U+FFFD.
std::string TerminalText(std::string_view text);

// The width in columns of the terminal on descriptor `fd` (TIOCGWINSZ), read
// anew on each call so that a resized window is followed; 0 when `fd` is no
// terminal or the terminal does not say.
int TerminalColumns(int fd);

}  // namespace vqx::platform
