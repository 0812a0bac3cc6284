// The drive list of the main page. Input: drives (letter, sizes, test
// location) as FuzzedDataProvider values.
// Holds: no crash; HTML escaping decodes back to its input and leaves no
// markup character bare; the select element parses back (with the window's
// own select parser) to one option per drive, valued by its letter.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/page_state.h"
#include "ui/drive_select_html.h"

namespace {

using namespace vqx;

std::string HtmlUnescape(const std::string& html) {
  static const std::pair<const char*, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < html.size();) {
    bool matched = false;
    if (html[i] == '&') {
      for (const auto& [entity, c] : kEntities) {
        const std::string_view e(entity);
        if (html.compare(i, e.size(), e) == 0) {
          out += c;
          i += e.size();
          matched = true;
          break;
        }
      }
      FUZZ_CHECK(matched);  // a bare '&' would start an entity of its own
    } else {
      out += html[i++];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<ui::DriveChoice> drives;
  while (drives.size() < 26 && input.remaining_bytes() > 0) {
    ui::DriveChoice d;
    d.letter = static_cast<char>(input.ConsumeIntegralInRange<int>('A', 'Z'));
    d.totalBytes = input.ConsumeIntegral<uint64_t>();
    d.freeBytes = input.ConsumeIntegral<uint64_t>();
    d.testLocation = input.ConsumeRandomLengthString(64);
    drives.push_back(d);
  }

  for (const ui::DriveChoice& d : drives) {
    const std::string escaped = ui::HtmlEscape(d.testLocation);
    FUZZ_CHECK(escaped.find_first_of("<>\"'") == std::string::npos);
    FUZZ_CHECK(HtmlUnescape(escaped) == d.testLocation);
    const std::string text = ui::DriveOptionText(d);
    FUZZ_CHECK(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
    FUZZ_CHECK(text.find_first_of("<>") == std::string::npos);
  }

  const std::string html = ui::DriveSelectHtml(drives);
  const std::optional<platform::SelectShape> shape = platform::ParseSelectHtml(html);
  FUZZ_CHECK(shape.has_value());
  FUZZ_CHECK(shape->options.size() == drives.size());
  for (std::size_t i = 0; i < drives.size(); ++i) {
    FUZZ_CHECK(HtmlUnescape(shape->options[i]) == std::string(1, drives[i].letter));
  }
  FUZZ_CHECK(shape->selectedIndex == (drives.empty() ? -1 : 0));
  return 0;
}
