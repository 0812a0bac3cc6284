#pragma once
// Status texts of a run on standard error: on a terminal one line rewritten in
// place, elsewhere one line per text.

#include <ostream>
#include <string>

namespace vqx::cli {

class Progress {
 public:
  Progress(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}
  // Shows a status text (replacing the previous one on a terminal).
  void Show(const std::string& text);
  // A line that stays, such as a failure text; the status line is cleared first.
  void Line(const std::string& text);
  // Removes the status line from a terminal.
  void Clear();

 private:
  std::ostream& out_;
  bool terminal_;
  bool lineShown_ = false;
};

}  // namespace vqx::cli
