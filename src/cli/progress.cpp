#include "cli/progress.h"

#include "platform/console_output.h"

namespace vqx::cli {
namespace {

// Control characters in a status would break the one-line display (and
// escape sequences of a language file would reach the terminal).
std::string Printable(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return platform::TerminalText(out);
}

}  // namespace

void Progress::Show(const std::string& text) {
  if (terminal_) {
    out_ << '\r' << Printable(text) << "\x1b[K";
    lineShown_ = true;
  } else {
    out_ << Printable(text) << '\n';
  }
  out_.flush();
}

void Progress::Line(const std::string& text) {
  Clear();
  out_ << text << '\n';
  out_.flush();
}

void Progress::Clear() {
  if (!lineShown_) return;
  out_ << "\r\x1b[K";
  out_.flush();
  lineShown_ = false;
}

}  // namespace vqx::cli
