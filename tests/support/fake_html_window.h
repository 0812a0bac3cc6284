#pragma once
// A test double of the HTML window: a tiny page of elements that a test lays
// out, a record of every element write, menu hand-over, title, size and
// visibility change, and the user's actions (click an element, change a value,
// press a key, choose a menu item, finish loading a document). Writes change the
// page by the real page's rules (platform/page_state.h), and reads come from
// the same copy the GTK window keeps, fed as if the page reported at once:
// only bound elements (SetPageBindings, which OpenPage calls) have values.
//
//   vqx::test::FakeHtmlWindowFactory factory;
//   vqx::ui::CDHtmlDialogEx::SetWindowFactory(&factory);
//   MyDialog dlg;  dlg.InitModal();
//   auto& w = *factory.Last();
//   w.AddSelect("TestSize", {"50", "100"}, 1);
//   w.CompleteDocument();          // the URL of the last Navigate
//   w.Click("All");                // runs the page-event table
//   EXPECT_EQ(w.Element("Message")->innerHtml, "&nbsp;Stopping...");

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/html_window.h"
#include "platform/menu_model.h"
#include "platform/page_state.h"
#include "platform/page_zoom.h"

namespace vqx::test {

struct FakeElement {
  std::string tag = "div";  // "select" and "input" take part in the data exchange
  std::string name;         // the name attribute; clicks match on id or name
  std::string innerHtml;
  std::string outerHtml;  // last outer HTML written
  std::string innerText;
  std::string className;
  std::string title;
  std::string value;
  int selectedIndex = -1;
  std::vector<std::string> options;  // a select's option values
  bool disabled = false;
  std::map<std::string, std::string> style;
  std::string parent;  // id of the enclosing element, for clicks that bubble
};

// One element write as the window received it. `op` names the property:
// "innerHTML", "outerHTML", "innerText", "className", "title", "value",
// "selectedIndex", "placeholder", "disabled" ("true"/"false"), "style:<css property>",
// "styleSheetHref" (id empty).
struct ElementOp {
  std::string id;
  std::string op;
  std::string value;
  bool found = false;  // the page had the element, so the write took effect
  bool operator==(const ElementOp&) const = default;
};

struct MessageBoxCall {
  std::string text;
  std::string caption;
  bool fromWindowThread = true;
};

class FakeHtmlWindowFactory;

class FakeHtmlWindow : public platform::HtmlWindow {
 public:
  FakeHtmlWindow(FakeHtmlWindowFactory* factory, platform::HtmlWindowEvents& sink,
                 FakeHtmlWindow* owner);
  ~FakeHtmlWindow() override;

  // --- The page ---
  FakeElement& AddElement(const std::string& id, FakeElement element = {});
  FakeElement& AddSelect(const std::string& id, std::vector<std::string> optionValues,
                         int selectedIndex = 0);
  FakeElement& AddInput(const std::string& id, std::string value = {});
  void RemoveElement(const std::string& id);
  void ClearPage();
  FakeElement* Element(const std::string& id);
  // Whether the first style sheet exists (SetFirstStyleSheetHref answers this).
  bool hasStyleSheet = true;
  std::string styleSheetHref;

  // --- The user and the page acting ---
  // A click on the element: the innermost element (following `parent`) whose
  // id or name is watched goes to the page-event table. Returns true when a
  // handler cancelled the page's action; nullopt when no watched element.
  std::optional<bool> Click(const std::string& id);
  // The user picks an option / types into an input; the window's copy follows.
  void UserSelect(const std::string& id, int index);
  void UserType(const std::string& id, const std::string& value);
  // A document finished loading (default: the URI of the last Navigate).
  void CompleteDocument(std::optional<std::string> url = std::nullopt);
  bool PressKey(const platform::KeyPress& key);
  void PressCloseBox();
  void ChooseMenuCommand(uint32_t command);
  // Runs what other threads posted, in order; returns how many ran.
  std::size_t RunPosted();
  // Fires a pending timer (it is one-shot); false when none has that id.
  bool FireTimer(uint32_t id);
  bool HasTimer(uint32_t id) const;
  std::optional<uint32_t> TimerElapse(uint32_t id) const;

  // --- Records ---
  std::vector<ElementOp> ops;
  std::vector<std::string> navigations;
  std::vector<std::string> boundIds;    // from SetPageBindings
  std::vector<std::string> clickNames;  // from SetPageBindings
  std::vector<platform::Size> resizes;  // window sizes asked for, in order
  std::vector<std::string> events;      // "Show", "Hide", "Center", "SetMenuBar", "EndModal 2", ...
  std::vector<MessageBoxCall> MessageBoxes() const;
  // The menu bar as last mirrored (empty when none).
  std::optional<platform::Menu> menuBar;
  int menuBarMirrors = 0;
  bool visible = false;
  bool destroyed = false;
  bool modal = false;
  std::optional<int> endCode;
  std::vector<std::string> externalLinks;
  // Texts put on the clipboard, in order; `clipboardWorks` false refuses them.
  std::vector<std::string> clipboard;
  bool clipboardWorks = true;
  // The save choosers asked for, in order; the open one's answer waits for
  // AnswerSaveChooser (a path, or nullopt for cancel).
  std::vector<platform::SaveFileRequest> saveChoosers;
  bool SaveChooserOpen() const { return static_cast<bool>(chooserAnswer_); }
  bool AnswerSaveChooser(std::optional<std::string> path);
  // What SnapshotPage answers, at once; counted in `snapshots`.
  platform::PageSnapshot snapshot{{}, "\x89PNG fake", {400, 320}};
  int snapshots = 0;
  bool pageScrolls = false;
  FakeHtmlWindow* owner() const { return owner_; }
  platform::HtmlWindowEvents& eventSink() { return events_; }
  // Writes of one kind, e.g. OpsOf("innerHTML").
  std::vector<ElementOp> OpsOf(const std::string& op) const;

  // --- Window metrics model ---
  // Client = window size minus `frame`, minus the menu bar's lines; the menu
  // bar takes `menuBarLinesAt(window width)` lines (1 by default), so a test
  // can model a bar that wraps at narrow widths.
  platform::Size frame{8, 30};
  // What WindowSizeForClient assumes the frame to be (default: `frame`).
  std::optional<platform::Size> frameEstimate;
  int menuBarHeight = 20;
  std::function<int(int windowWidth)> menuBarLinesAt;
  platform::Size windowSize{300, 200};
  // The page's zoom; a test sets the desktop's scale here (1.0 by default).
  platform::PageZoom zoom;
  std::string title;

  // platform::HtmlWindow
  void SetPageBindings(std::vector<std::string> ids, std::vector<std::string> names) override;
  void Navigate(const std::string& uri) override;
  std::string CurrentUri() const override { return currentUri_; }
  bool HasElement(const std::string& id) const override;
  const platform::ElementState* FindElement(const std::string& id) const override;
  void SetElementProperty(const std::string& id, platform::ElementProperty property,
                          const std::string& text) override;
  void SetElementStyle(const std::string& id, const std::string& cssProperty,
                       const std::string& value) override;
  void SetSelectDisabled(const std::string& id, bool disabled) override;
  void SetFirstStyleSheetHref(const std::string& href, std::function<void(bool)> done) override;
  int ZoomPercent() const override { return zoom.Percent(); }
  void SetZoomPercent(int percent) override;
  void SetTitle(const std::string& text) override;
  std::string Title() const override { return title; }
  void Show() override;
  void Hide() override;
  bool IsVisible() const override { return visible; }
  void Center() override;
  platform::Size ClientSize() const override;
  platform::Size WindowSizeForClient(platform::Size client) const override;
  int MenuBarLineHeight() const override { return menuBarHeight; }
  void ResizeWindow(platform::Size size) override;
  void SetMenuBar(const platform::Menu* menu) override;
  int RunModal() override;
  void EndModal(int code) override;
  void Destroy() override;
  void OpenExternal(const std::string& uri) override;
  bool CopyToClipboard(const std::string& utf8) override;
  void ChooseSaveFile(const platform::SaveFileRequest& request,
                      std::function<void(std::optional<std::string>)> chosen) override;
  void SnapshotPage(std::function<void(platform::PageSnapshot)> done) override;
  void SetPageScrolls(bool scrolls) override { pageScrolls = scrolls; }
  void Post(std::function<void()> task) override;
  void SetTimer(uint32_t id, uint32_t elapseMs, std::function<void()> callback) override;
  void KillTimer(uint32_t id) override;
  void ShowMessageBox(const std::string& text, const std::string& caption) override;

 private:
  friend class FakeHtmlWindowFactory;
  struct Timer {
    uint32_t elapseMs = 0;
    std::function<void()> callback;
  };
  void Record(const std::string& id, const std::string& op, const std::string& value, bool found);
  // Runs one write on the page by the page's rules.
  void RunWrite(const platform::PageWrite& write);
  // The window's copy, as the page would report it now.
  const platform::PageState& Copy() const;

  FakeHtmlWindowFactory* factory_;
  platform::HtmlWindowEvents& events_;
  FakeHtmlWindow* owner_;
  std::vector<FakeHtmlWindow*> children_;
  std::map<std::string, FakeElement> elements_;
  mutable platform::PageState copy_;
  std::string currentUri_;
  std::thread::id windowThread_;
  mutable std::mutex mutex_;  // guards the members below
  std::deque<std::function<void()>> posted_;
  std::map<uint32_t, Timer> timers_;
  std::vector<MessageBoxCall> messageBoxes_;
  std::function<void(std::optional<std::string>)> chooserAnswer_;
};

class FakeHtmlWindowFactory : public platform::HtmlWindowFactory {
 public:
  std::unique_ptr<platform::HtmlWindow> Create(platform::HtmlWindowEvents& events,
                                               platform::HtmlWindow* owner) override;
  // Runs while a window is modal (RunModal); the test drives the window here
  // and ends it with EndModal (or OnCancel). RunModal returns the end code, or
  // -1 when the window was not ended.
  std::function<void(FakeHtmlWindow&)> onRunModal;
  // Runs for each new window before its dialog initialises (lay out a page).
  std::function<void(FakeHtmlWindow&)> onCreate;
  // Live windows in creation order.
  std::vector<FakeHtmlWindow*> windows;
  FakeHtmlWindow* Last() const { return windows.empty() ? nullptr : windows.back(); }
  int created = 0;
};

}  // namespace vqx::test
