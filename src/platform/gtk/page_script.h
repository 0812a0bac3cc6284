#pragma once
// The script the window injects into its pages, and the JavaScript it sends
// them. Plain C++: every text reaches the page as an escaped string literal,
// never spliced into script source.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/html_window.h"
#include "platform/page_state.h"

namespace vqx::platform::gtk {

// The isolated script world the bridge lives in: the page's own scripts can
// neither see its functions nor post to its message handler.
inline constexpr const char* kBridgeWorld = "vqx-bridge";
// The message handler the bridge posts to (registered in kBridgeWorld only).
inline constexpr const char* kBridgeHandler = "vqxPage";

// A JSON (and JavaScript) string literal with its quotes. Quotes, backslashes,
// control characters, "<" (so "</script>" never appears), U+2028 and U+2029 are
// escaped; invalid UTF-8 becomes U+FFFD.
std::string JsString(const std::string& text);
// ["a","b"]
std::string JsStringArray(const std::vector<std::string>& texts);

// The user script: reports "load" (DOMContentLoaded), "click" (a click on an
// element whose id or name is in `clickNames`, innermost first; the page's own
// action is held back until the window decides) and "change" (input or change
// of a bound element), each with the state of the bound elements, the ids
// present in the page and the last write batch it ran (PageReport).
std::string BridgeScript(const std::vector<std::string>& boundIds,
                         const std::vector<std::string>& clickNames);

// The style sheet that keeps the page a dialog: no scroll bars.
std::string DialogStyleSheet();

// Applies the writes of batch `batch` in order (missing elements skipped) and
// evaluates to the page's fresh report, which names the batch.
std::string ApplyWritesScript(uint64_t batch, const std::vector<PageWrite>& writes);
// Points the first style sheet at `href`; evaluates to true when there was one.
std::string StyleSheetHrefScript(const std::string& href);

}  // namespace vqx::platform::gtk
