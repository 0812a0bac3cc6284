#pragma once
// A top-level window with a menu bar whose client area is an HTML view. The
// dialog classes of src/ui drive it through this interface; the GTK/WebKit
// implementation lives in gtk/, a recording double in tests/support.
//
// Threads: everything runs on the window's thread, except Post, SetTimer,
// KillTimer and ShowMessageBox, which any thread may call.
//
// The page runs in another process, so the window never waits for it: element
// writes are queued and run in order, and reads come from a copy of the page's
// values that the page keeps up to date (it reports on load, with every click
// of a watched element, with every change of a bound element and after each
// batch of writes) and that each write updates at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_status.h"
#include "platform/menu_model.h"

namespace vqx::platform {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// Key symbols as the X keyboard protocol numbers them (letters are their
// lower-case code points).
namespace keys {
inline constexpr uint32_t kReturn = 0xff0d;
inline constexpr uint32_t kKeypadEnter = 0xff8d;
inline constexpr uint32_t kEscape = 0xff1b;
inline constexpr uint32_t kLeft = 0xff51;
inline constexpr uint32_t kF5 = 0xffc2;
}  // namespace keys

struct KeyPress {
  uint32_t key = 0;  // a keys:: value or a lower-case letter
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};

// One bound element as the window's copy has it: the page's last report with
// the program's later writes (platform/page_state.h).
struct ElementState {
  bool isSelect = false;
  std::string value;                 // select: the selected option's value; input: value
  int selectedIndex = -1;            // select only
  std::vector<std::string> options;  // select only: the options' values
  std::string innerText;
};

// Writable element properties.
enum class ElementProperty {
  kInnerHtml,
  kOuterHtml,
  kInnerText,
  kClassName,
  kTitle,
  kValue,          // an input's value, or the option of a select with that value
  kSelectedIndex,  // text: a decimal index
  kPlaceholder,    // an input's hint while it is empty
};

// What the desktop's file chooser is asked when the user saves a file.
struct SaveFileRequest {
  std::string title;
  std::string folder;        // where it opens; empty: the chooser's own choice
  std::string proposedName;  // the name it offers
  std::string filterName;    // the one file type it lists, e.g. "PNG image"
  std::string filterPattern;  // e.g. "*.png"
};

// The page as the window shows it, encoded as PNG, or why it could not be had.
struct PageSnapshot {
  Status status;
  std::string png;
  Size size;  // in screen pixels
};

// What the window reports to the dialog that owns it. Window thread only.
class HtmlWindowEvents {
 public:
  virtual ~HtmlWindowEvents() = default;
  // A menu item was chosen.
  virtual void OnMenuCommand(uint32_t command) = 0;
  // A key reached the window; true consumes it before the page sees it.
  virtual bool OnKeyPress(const KeyPress& key) = 0;
  // A click on a watched element (matched on its id or name, innermost first).
  // True cancels the page's own action for the click.
  virtual bool OnPageClick(const std::string& element) = 0;
  // A document finished loading; `url` is its URI.
  virtual void OnDocumentLoaded(const std::string& url) = 0;
  // The close box was pressed; the window stays until the dialog destroys it.
  virtual void OnCloseRequest() = 0;
  // The native window is gone (Destroy, or its owner was destroyed). Called
  // last: the window object may be deleted from inside this call.
  virtual void OnWindowDestroyed() = 0;
};

class HtmlWindow {
 public:
  virtual ~HtmlWindow() = default;

  // --- Page ---
  // Ids whose values the page reports (data exchange) and ids or names whose
  // clicks it reports (page-event table). Takes effect with the next Navigate.
  virtual void SetPageBindings(std::vector<std::string> boundIds,
                               std::vector<std::string> clickNames) = 0;
  // Loads a document (a file URI for the program's pages), without history.
  virtual void Navigate(const std::string& uri) = 0;
  virtual std::string CurrentUri() const = 0;
  // Whether the page's last report lists an element with this id.
  virtual bool HasElement(const std::string& id) const = 0;
  // The copy of a bound element's state; nullptr when unknown.
  virtual const ElementState* FindElement(const std::string& id) const = 0;
  // Writes, run in order; each does nothing when the page lacks the element.
  virtual void SetElementProperty(const std::string& id, ElementProperty property,
                                  const std::string& text) = 0;
  virtual void SetElementStyle(const std::string& id, const std::string& cssProperty,
                               const std::string& value) = 0;
  // A select, or one option of a select by the option's own id (greyed out
  // in the list, the select's choice left as it is).
  virtual void SetSelectDisabled(const std::string& id, bool disabled) = 0;
  // Points the document's first style sheet at `href`; `done` runs later on the
  // window's thread with true when the page had a first style sheet and took it.
  virtual void SetFirstStyleSheetHref(const std::string& href, std::function<void(bool)> done) = 0;
  // Page zoom in per cent of screen pixels per CSS pixel (platform/page_zoom.h):
  // the desktop's scale for the window until a zoom is set.
  virtual int ZoomPercent() const = 0;
  virtual void SetZoomPercent(int percent) = 0;

  // --- Window ---
  virtual void SetTitle(const std::string& title) = 0;
  virtual std::string Title() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  // Centres over the owner, or on the screen without one.
  virtual void Center() = 0;
  // Metrics for sizing: the HTML view's size; the window size that gives a
  // client size with a one-line menu bar; the height of one menu-bar line; and
  // a resize that keeps the position and raises the window. All in screen
  // pixels, the unit of the page's zoom.
  virtual Size ClientSize() const = 0;
  virtual Size WindowSizeForClient(Size client) const = 0;
  virtual int MenuBarLineHeight() const = 0;
  virtual void ResizeWindow(Size windowSize) = 0;
  // Mirrors the menu into the menu bar (nullptr: no menu bar).
  virtual void SetMenuBar(const Menu* menu) = 0;
  // Runs the window modally until EndModal; returns EndModal's code.
  virtual int RunModal() = 0;
  virtual void EndModal(int code) = 0;
  virtual void Destroy() = 0;
  // Opens a web or mail link in the user's own browser or mail program.
  virtual void OpenExternal(const std::string& uri) = 0;
  // Puts UTF-8 text on the desktop's clipboard, kept for a clipboard manager
  // to take over when the program ends. False when it could not be put there.
  virtual bool CopyToClipboard(const std::string& utf8) = 0;
  // Asks the user where to save a file with the desktop's file chooser (the
  // desktop portal where there is one), modal for this window, which confirms
  // replacing a file. `chosen` runs later with the chosen path, or nullopt
  // when the user cancelled; never when the window is gone first, or when a
  // chooser of this window is open already.
  virtual void ChooseSaveFile(const SaveFileRequest& request,
                              std::function<void(std::optional<std::string>)> chosen) = 0;
  // The visible page as drawn now, in its theme and zoom, with what the user
  // typed; `done` runs later (never when the window is gone first).
  virtual void SnapshotPage(std::function<void(PageSnapshot)> done) = 0;
  // Whether the page may scroll (a document to read); the program's own
  // pages fit their window and never scroll. Takes effect with the next Navigate.
  virtual void SetPageScrolls(bool scrolls) = 0;

  // --- Any thread ---
  // Runs `task` on the window's thread; tasks run in posting order.
  virtual void Post(std::function<void()> task) = 0;
  // One-shot timer: `callback` runs once on the window's thread after
  // `elapseMs`; setting an id again replaces its pending timer.
  virtual void SetTimer(uint32_t id, uint32_t elapseMs, std::function<void()> callback) = 0;
  virtual void KillTimer(uint32_t id) = 0;
  // A modal message box with an OK button, owned by this window. Returns when
  // the user has closed it; from another thread the call waits for that too.
  virtual void ShowMessageBox(const std::string& text, const std::string& caption) = 0;
};

class HtmlWindowFactory {
 public:
  virtual ~HtmlWindowFactory() = default;
  // A new, hidden window; `owner` (may be null) owns it and takes it down with it.
  virtual std::unique_ptr<HtmlWindow> Create(HtmlWindowEvents& events, HtmlWindow* owner) = 0;
};

}  // namespace vqx::platform
