#pragma once
// CDHtmlDialogEx: the base of every window of the program. A window is a dialog
// whose client area is an HTML page; this class gives the rest of the program
// element operations by id, the message table with command routing, the
// page-event table, data exchange with the page, sizing to a page, opening a
// page file, the keyboard accelerators, showing the window once its page has
// loaded, and modeless windows that grey a menu command of their owner.
//
// The native window comes from a platform::HtmlWindowFactory that the program
// (GTK) or a test (tests/support/fake_html_window.h) installs once with
// SetWindowFactory. Everything runs on the window's thread, except PostTask,
// PostMessage, StartTimer, StopTimer and MessageBoxOk.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "i18n/program_texts.h"
#include "platform/html_window.h"
#include "platform/menu_model.h"

namespace vqx::ui {

using platform::Menu;

// Dialog results.
inline constexpr int RESULT_OK = 1;
inline constexpr int RESULT_CANCEL = 2;

// What SetElementProperty (and the data exchange) sets of an element.
inline constexpr int32_t PROPERTY_CLASS_NAME = 1;
inline constexpr int32_t PROPERTY_TITLE = 2;
inline constexpr int32_t PROPERTY_VALUE = 3;
inline constexpr int32_t PROPERTY_INNER_TEXT = 4;

// Commands of the accelerator table shared by all windows.
inline constexpr uint32_t kCommandOk = 1;        // F5: reaches OnOK
inline constexpr uint32_t kCommandBack = 32787;  // Alt+Left: nobody handles it
inline constexpr uint32_t kCommandNew = 32790;   // Ctrl+N, Ctrl+P: nobody handles it
inline constexpr uint32_t kCommandCopy = 57634;  // Ctrl+S and Edit, Copy
inline constexpr uint32_t kAcceleratorTableId = 136;

// The flag of a window position change that shows the window.
inline constexpr uint32_t POSITION_SHOWS_WINDOW = 0x40;

struct AcceleratorEntry {
  uint32_t key = 0;  // platform::keys value or lower-case letter
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  uint32_t command = 0;
};
using AcceleratorTable = std::vector<AcceleratorEntry>;

// Table 136: Alt+Left, Ctrl+S, Ctrl+N, Ctrl+P, F5.
const AcceleratorTable& SharedAccelerators();
// The command of the entry whose key and modifiers match exactly (letters
// without regard to case); nullopt when none does.
std::optional<uint32_t> TranslateAccelerator(const AcceleratorTable& table,
                                             const platform::KeyPress& key);

// A posted window message: its id and the payload handed over with it.
struct WindowMessage {
  uint32_t id = 0;
  std::any payload;
};

// One entry of a message table: a command (or a range of commands) or a
// window message, with its handler.
struct MessageMapEntry {
  enum class Kind { kCommand, kMessage };
  Kind kind = Kind::kCommand;
  uint32_t firstId = 0;
  uint32_t lastId = 0;  // inclusive
  std::function<void(const WindowMessage&)> handler;
};
using MessageMap = std::vector<MessageMapEntry>;
MessageMapEntry OnCommandEntry(uint32_t command, std::function<void()> handler);
MessageMapEntry OnCommandRangeEntry(uint32_t first, uint32_t last,
                                    std::function<void(uint32_t command)> handler);
MessageMapEntry OnMessageEntry(uint32_t message, std::function<void(const WindowMessage&)> handler);

// One entry of a page-event table: a click on the element with this id or
// name. A nonzero handler result cancels the page's own action for the click.
struct DHtmlEventEntry {
  std::string element;
  std::function<int(const std::string& element)> handler;
};
using DHtmlEventMap = std::vector<DHtmlEventEntry>;

// The direction and target of one UpdateData pass. DoDataExchange calls the
// DDX_DHtml_ functions below; they copy between fields and the page.
class DataExchange {
 public:
  enum class Mode {
    kToPage,    // fields -> page (UpdateData(FALSE))
    kFromPage,  // page -> fields (UpdateData(TRUE)), from the window's copy of the page
    kCollect,   // only lists the bound element ids
  };
  DataExchange(Mode mode, platform::HtmlWindow* window) : mode_(mode), window_(window) {}

  Mode mode() const { return mode_; }
  bool saveAndValidate() const { return mode_ == Mode::kFromPage; }
  platform::HtmlWindow* window() const { return window_; }
  // Ids seen so far, in binding order, without repeats.
  const std::vector<std::string>& boundIds() const { return boundIds_; }
  void NoteBinding(const std::string& id);

 private:
  Mode mode_;
  platform::HtmlWindow* window_;
  std::vector<std::string> boundIds_;
};

// A select's selected value / selected index, an input's value, an element's
// inner text. Reading a missing element leaves the field as it is; writing to
// a missing element does nothing.
void DDX_DHtml_SelectValue(DataExchange& dx, const std::string& id, std::string& value);
void DDX_DHtml_SelectIndex(DataExchange& dx, const std::string& id, int32_t& index);
void DDX_DHtml_ElementValue(DataExchange& dx, const std::string& id, std::string& value);
void DDX_DHtml_ElementInnerText(DataExchange& dx, const std::string& id, std::string& text);

// The page-ready URL test: "html" or "dlg" occurs in the URL (case-sensitive).
bool IsPageUrl(const std::string& url);

// The client size of a page at a zoom: each integer taken as unsigned,
// multiplied as a double and truncated toward zero.
int32_t ZoomedLength(int32_t length, double zoomFactor);

class CDHtmlDialogEx : public platform::HtmlWindowEvents {
 public:
  CDHtmlDialogEx(uint32_t templateId, uint32_t htmlResourceId, CDHtmlDialogEx* parent);
  ~CDHtmlDialogEx() override;
  CDHtmlDialogEx(const CDHtmlDialogEx&) = delete;
  CDHtmlDialogEx& operator=(const CDHtmlDialogEx&) = delete;

  // The factory that makes native windows, for all windows of the process.
  static void SetWindowFactory(platform::HtmlWindowFactory* factory);
  static platform::HtmlWindowFactory* WindowFactory();
  // Where commands go that neither a window nor its owners handle (the
  // application object). Returns whether it handled the command.
  static void SetApplicationCommandHandler(std::function<bool(uint32_t command)> handler);

  // --- Life cycle ---
  // Creates the window, runs OnInitDialog and the modal loop; returns the code
  // given to EndDialog (RESULT_CANCEL by OnCancel), or -1 when no window was made.
  int DoModal();
  // DoModal in two halves, for callers (and tests) that drive the loop.
  bool InitModal();
  int RunModalLoop();
  // Creates the window modeless, owned by `parent`, and runs OnInitDialog.
  bool Create(uint32_t templateId, CDHtmlDialogEx* parent);
  // Greys `menuCommandId` in the owner's menu while this window is open, then
  // creates it modeless. Returns nonzero on success.
  virtual int CreateModeless(uint32_t templateId, uint32_t menuCommandId, CDHtmlDialogEx* owner);
  void EndDialog(int code);
  void DestroyWindow();
  bool HasWindow() const { return window_ != nullptr; }

  // --- Element operations: by id, silent when the page lacks the element ---
  void SetElementHtml(const std::string& id, const std::string& html);
  // "&nbsp;" followed by `text`.
  void SetElementHtmlPadded(const std::string& id, const std::string& text);
  // PROPERTY_CLASS_NAME, PROPERTY_TITLE, PROPERTY_VALUE, PROPERTY_INNER_TEXT;
  // other ids do nothing.
  void SetElementProperty(const std::string& id, int32_t dispid, const std::string& text);
  void SetElementTitle(const std::string& id, const std::string& text);
  // The hint an empty input shows.
  void SetElementPlaceholder(const std::string& id, const std::string& text);
  // `disabled`: -1 true, 0 false (any nonzero value disables).
  void SetSelectDisabled(const std::string& id, int16_t disabled);
  void SetElementOuterHtml(const std::string& id, const std::string& html);
  // One property of the element's inline style ("background-position-x").
  void SetElementStyle(const std::string& id, const std::string& cssProperty,
                       const std::string& value);
  // Whether the page (as last reported) has an element with this id.
  bool HasElement(const std::string& id) const;
  // Points the page's first style sheet at `href`; `done(true)` when it took it.
  void SetFirstStyleSheetHref(const std::string& href, std::function<void(bool)> done);
  // A window that shows the main window's theme (About, Details): its page
  // takes `uri` as its first style sheet when it has loaded, and at once when
  // it is shown already. The main window calls it with each theme applied.
  void FollowTheme(const std::string& uri);

  // --- Window operations ---
  // Resizes, keeping the position, so that the client area is width x height;
  // `extraMenuLines` menu-bar heights are added to the first attempt.
  void SetClientSize(int32_t width, int32_t height, int32_t extraMenuLines);
  // Sizes the window to the page at the current zoom, centres it and loads the
  // page file at `path` (made into a file URI).
  void OpenPage(int32_t width, int32_t height, const std::string& path);
  // TRUE: page -> fields; FALSE: fields -> page. Runs DoDataExchange.
  bool UpdateData(bool saveAndValidate = true);
  void SetWindowText(const std::string& title);
  std::string GetWindowText() const;
  // true: show (through OnWindowPosChanging); false: hide.
  void ShowWindow(bool show);
  bool IsWindowVisible() const;
  void CenterWindow();
  // The window's menu; nullptr before a menu is set.
  Menu* GetMenu() { return menu_.get(); }
  // Gives the window its menu; the menu bar then mirrors it.
  void SetMenu(std::unique_ptr<Menu> menu);
  // Hands the (edited) menu to the window again; `menu` must be GetMenu().
  void SetMenu(Menu* menu);
  void DrawMenuBar();
  // Page zoom in per cent.
  int GetOpticalZoom() const;
  void SetOpticalZoom(int percent);
  void OpenExternal(const std::string& uri);
  // Routes a command: this window's OnCommand, then its owners', then the
  // application's handler. Returns whether someone handled it.
  bool RouteCommand(uint32_t command);

  // --- Any thread ---
  void PostTask(std::function<void()> task);
  // Dispatched on the window's thread through GetMessageMap, in posting order.
  void PostMessage(uint32_t message, std::any payload = {});
  // One-shot timer; the callback runs on the window's thread.
  void StartTimer(uint32_t id, uint32_t elapseMs, std::function<void()> callback);
  void StopTimer(uint32_t id);
  // Modal box with an OK button owned by this window; returns once closed.
  void MessageBoxOk(const std::string& text, const std::string& caption);

  // The native window (null before creation and after destruction).
  platform::HtmlWindow* Window() const { return window_.get(); }

  // --- Fields ---
  std::string currentLangPath;
  std::string defaultLangPath;
  const AcceleratorTable* accelerators = nullptr;  // set by OnInitDialog
  int32_t pageShown = 0;
  int32_t isModeless = 0;
  CDHtmlDialogEx* menuOwner = nullptr;
  uint32_t menuCommandId = 0;
  std::string settingsPath;
  double zoomFactor = 1.0;
  int32_t zoomType = 0;
  std::string themeStyleSheetUri;  // FollowTheme's; "" for a page of its own look

  // Operations of other parts of the program, defined in their own files:
  // the language text lookup and the page zoom.
  std::string GetLangText(const std::string& section, const std::string& key) const;
  // A text of i18n::PROGRAM_TEXTS: as above, with the program's English last.
  std::string GetLangText(i18n::Text text) const;
  int ApplyZoom(int32_t newZoomType);

 protected:
  // --- Overridable steps ---
  // The message table; a deriving window puts its entries before its base's.
  virtual MessageMap GetMessageMap();
  // The page-event table (empty here).
  virtual DHtmlEventMap GetDHtmlEventMap();
  // Element bindings (none here).
  virtual void DoDataExchange(DataExchange& dx);
  // Accelerators, then Esc -> OnCancel. True consumes the key.
  virtual bool PreTranslateMessage(const platform::KeyPress& key);
  // A modeless window deletes itself; a modal one does nothing.
  virtual void PostNcDestroy();
  // Loads the accelerators; deriving windows call it first, then OpenPage.
  virtual bool OnInitDialog();
  // Nothing: Enter and F5 never close a window.
  virtual void OnOK();
  // Modeless: enables the owner's command again and destroys the window.
  // Modal: ends the dialog with RESULT_CANCEL.
  virtual void OnCancel();
  // Default page-ready step: for a page URL, fields -> page, pageShown = 1, show.
  virtual void OnDocumentComplete(const std::string& url);
  // Message table lookup for commands; RESULT_OK -> OnOK, RESULT_CANCEL -> OnCancel.
  virtual bool OnCommand(uint32_t command);
  // A change of window position; `flags` may lose POSITION_SHOWS_WINDOW.
  virtual void OnWindowPosChanging(uint32_t& flags);

  uint32_t templateId() const { return templateId_; }
  CDHtmlDialogEx* parent() const { return parent_; }

 private:
  // platform::HtmlWindowEvents
  void OnMenuCommand(uint32_t command) override;
  bool OnKeyPress(const platform::KeyPress& key) override;
  bool OnPageClick(const std::string& element) override;
  void OnDocumentLoaded(const std::string& url) override;
  void OnCloseRequest() override;
  void OnWindowDestroyed() override;

  bool CreateWindow(CDHtmlDialogEx* owner);
  void DispatchMessage(const WindowMessage& message);
  // Mirrors the menu into the menu bar when it changed since the last mirror
  // (or always, with `force`); runs after every event the window handles, so
  // menu edits show the way they would in a native menu.
  void SyncMenuBar(bool force);

  uint32_t templateId_;
  uint32_t htmlResourceId_;
  CDHtmlDialogEx* parent_;
  std::unique_ptr<platform::HtmlWindow> window_;
  std::unique_ptr<Menu> menu_;
  std::unique_ptr<Menu> mirrored_;
  bool inDestructor_ = false;
  // Read on the window's thread by tasks and timers that may outlive the dialog.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vqx::ui
