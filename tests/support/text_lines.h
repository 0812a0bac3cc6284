#pragma once
// A text cut into its lines at every `separator` ("\n" or "\r\n"); the piece
// after the last separator is the last line, empty when the text ends with one.

#include <string>
#include <vector>

namespace vqx::test {

inline std::vector<std::string> SplitLines(const std::string& text,
                                           const std::string& separator = "\n") {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;
       start = at + separator.size()) {
    lines.push_back(text.substr(start, at - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace vqx::test
