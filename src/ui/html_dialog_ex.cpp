/*
 * Implements the dialog base on top of a native HTML window that the installed factory creates.
 * Events from that window become commands, page clicks or messages, which are looked up in tables
 * that deriving classes supply through virtual methods; commands nobody took climb to the owners
 * and then to the application handler. Field values travel through DoDataExchange, which runs once
 * to list the bound ids before a page loads and again for each UpdateData. Handlers may destroy
 * the dialog they run in, so the code around them keeps a copy of the shared alive_ flag and tests
 * it before touching members again.
 */
#include "ui/html_dialog_ex.h"

#include <cctype>
#include <utility>

#include "platform/file_uri.h"

namespace vqx::ui {
namespace {

using platform::ElementProperty;

// Only borrowed: nothing here deletes it, so it must outlive its last use. While it is null,
// CreateWindow fails.
platform::HtmlWindowFactory* g_factory = nullptr;
std::function<bool(uint32_t)>& ApplicationHandler() {
  static std::function<bool(uint32_t)> handler;
  return handler;
}

// Folds A to Z onto a to z and leaves other key values alone: 'S' (83) becomes 83 - 65 + 97 = 115,
// which is 's'.
uint32_t NormalizedKey(uint32_t key) {
  if (key >= 'A' && key <= 'Z') return key - 'A' + 'a';
  return key;
}

}  // namespace

const AcceleratorTable& SharedAccelerators() {
  static const AcceleratorTable table = {
      {platform::keys::kLeft, false, true, false, kCommandBack},
      {'s', true, false, false, kCommandCopy},
      {'n', true, false, false, kCommandNew},
      {'p', true, false, false, kCommandNew},
      {platform::keys::kF5, false, false, false, kCommandOk},
  };
  return table;
}

// The first matching entry wins. Modifiers must be equal, not merely present, so Ctrl+Shift+S does
// not match the Ctrl+S entry.
std::optional<uint32_t> TranslateAccelerator(const AcceleratorTable& table,
                                             const platform::KeyPress& key) {
  const uint32_t pressed = NormalizedKey(key.key);
  for (const auto& entry : table) {
    if (NormalizedKey(entry.key) == pressed && entry.ctrl == key.ctrl && entry.alt == key.alt &&
        entry.shift == key.shift) {
      return entry.command;
    }
  }
  return std::nullopt;
}

MessageMapEntry OnCommandEntry(uint32_t command, std::function<void()> handler) {
  // First and last id are the same, so the range test in OnCommand accepts just this command.
  return {MessageMapEntry::Kind::kCommand, command, command,
          [handler = std::move(handler)](const WindowMessage&) { handler(); }};
}

MessageMapEntry OnCommandRangeEntry(uint32_t first, uint32_t last,
                                    std::function<void(uint32_t)> handler) {
  return {MessageMapEntry::Kind::kCommand, first, last,
          [handler = std::move(handler)](const WindowMessage& m) { handler(m.id); }};
}

MessageMapEntry OnMessageEntry(uint32_t message,
                               std::function<void(const WindowMessage&)> handler) {
  return {MessageMapEntry::Kind::kMessage, message, message, std::move(handler)};
}

// Bindings are kept in a vector and searched one by one, which preserves their order; a second
// binding of an id adds nothing.
void DataExchange::NoteBinding(const std::string& id) {
  for (const auto& known : boundIds_) {
    if (known == id) return;
  }
  boundIds_.push_back(id);
}

namespace {

// Shared shape of the four exchanges: `read` takes the field from the copy of
// the page, `write` puts it into the page.
template <typename Read, typename Write>
void Exchange(DataExchange& dx, const std::string& id, Read read, Write write) {
  // The id is noted before the window is tested, because the collecting pass of OpenPage has no
  // window and would otherwise list nothing.
  dx.NoteBinding(id);
  platform::HtmlWindow* window = dx.window();
  if (!window) return;
  switch (dx.mode()) {
    case DataExchange::Mode::kCollect:
      return;
    case DataExchange::Mode::kFromPage:
      if (const platform::ElementState* state = window->FindElement(id)) read(*state);
      return;
    case DataExchange::Mode::kToPage:
      write(*window);
      return;
  }
}

}  // namespace

void DDX_DHtml_SelectValue(DataExchange& dx, const std::string& id, std::string& value) {
  Exchange(
      dx, id, [&](const platform::ElementState& s) { value = s.value; },
      [&](platform::HtmlWindow& w) { w.SetElementProperty(id, ElementProperty::kValue, value); });
}

void DDX_DHtml_SelectIndex(DataExchange& dx, const std::string& id, int32_t& index) {
  Exchange(
      dx, id, [&](const platform::ElementState& s) { index = s.selectedIndex; },
      [&](platform::HtmlWindow& w) {
        // The property call takes text, so the index goes over as decimal digits, 3 as "3".
        w.SetElementProperty(id, ElementProperty::kSelectedIndex, std::to_string(index));
      });
}

void DDX_DHtml_ElementValue(DataExchange& dx, const std::string& id, std::string& value) {
  Exchange(
      dx, id, [&](const platform::ElementState& s) { value = s.value; },
      [&](platform::HtmlWindow& w) { w.SetElementProperty(id, ElementProperty::kValue, value); });
}

void DDX_DHtml_ElementInnerText(DataExchange& dx, const std::string& id, std::string& text) {
  Exchange(
      dx, id, [&](const platform::ElementState& s) { text = s.innerText; },
      [&](platform::HtmlWindow& w) {
        w.SetElementProperty(id, ElementProperty::kInnerText, text);
      });
}

bool IsPageUrl(const std::string& url) {
  return url.find("html") != std::string::npos || url.find("dlg") != std::string::npos;
}

// At zoom 1.25 a length of 800 gives 1000; at 1.1 a length of 333 gives 366.3 and so 366. The
// product has to fit an int32_t.
int32_t ZoomedLength(int32_t length, double zoomFactor) {
  return static_cast<int32_t>(static_cast<double>(static_cast<uint32_t>(length)) * zoomFactor);
}

// --- CDHtmlDialogEx ---

CDHtmlDialogEx::CDHtmlDialogEx(uint32_t templateId, uint32_t htmlResourceId, CDHtmlDialogEx* parent)
    : templateId_(templateId), htmlResourceId_(htmlResourceId), parent_(parent) {}

// Clearing the flag first turns tasks and timer callbacks still waiting into no-ops. inDestructor_
// must be set before Destroy, since an OnWindowDestroyed arriving from there would otherwise go on
// to PostNcDestroy, which can delete the object.
CDHtmlDialogEx::~CDHtmlDialogEx() {
  *alive_ = false;
  inDestructor_ = true;
  if (window_) window_->Destroy();
}

void CDHtmlDialogEx::SetWindowFactory(platform::HtmlWindowFactory* factory) {
  g_factory = factory;
}

platform::HtmlWindowFactory* CDHtmlDialogEx::WindowFactory() {
  return g_factory;
}

void CDHtmlDialogEx::SetApplicationCommandHandler(std::function<bool(uint32_t)> handler) {
  ApplicationHandler() = std::move(handler);
}

bool CDHtmlDialogEx::CreateWindow(CDHtmlDialogEx* owner) {
  // A dialog has at most one native window at a time; a second creation is refused and leaves the
  // first untouched.
  if (window_ || !g_factory) return false;
  window_ = g_factory->Create(*this, owner ? owner->Window() : nullptr);
  if (!window_) return false;
  // A menu set before the window existed could not be mirrored then, so it is handed over now.
  if (menu_) SyncMenuBar(true);
  return true;
}

int CDHtmlDialogEx::DoModal() {
  if (!InitModal()) return -1;
  return RunModalLoop();
}

bool CDHtmlDialogEx::InitModal() {
  if (!CreateWindow(parent_)) return false;
  // The copy shares the flag with the dialog and outlives it. If OnInitDialog ends up deleting the
  // object, the flag reads false and SyncMenuBar is not called on freed memory.
  auto alive = alive_;
  OnInitDialog();
  if (*alive) SyncMenuBar(false);
  return true;
}

// Needs a successful InitModal before it. EndDialog only ends the loop; the window itself is
// destroyed here, after the code has been taken.
int CDHtmlDialogEx::RunModalLoop() {
  if (!window_) return -1;
  const int code = window_->RunModal();
  DestroyWindow();
  return code;
}

bool CDHtmlDialogEx::Create(uint32_t templateId, CDHtmlDialogEx* parent) {
  templateId_ = templateId;
  parent_ = parent;
  if (!CreateWindow(parent)) return false;
  auto alive = alive_;
  OnInitDialog();
  if (*alive) SyncMenuBar(false);
  return true;
}

// The object must have been made with new, because isModeless lets PostNcDestroy delete it. The
// fields are set before Create so that a cancel during OnInitDialog already finds the owner and
// the command to enable again.
int CDHtmlDialogEx::CreateModeless(uint32_t templateId, uint32_t commandId, CDHtmlDialogEx* owner) {
  isModeless = 1;
  menuOwner = owner;
  menuCommandId = commandId;
  if (commandId != 0 && owner != nullptr) {
    if (Menu* menu = owner->GetMenu()) menu->EnableByCommand(commandId, false);
    // The menu was edited in place; passing the owner its own pointer picks the overload that only
    // refreshes the menu bar.
    owner->SetMenu(owner->GetMenu());
    owner->DrawMenuBar();
  }
  return Create(templateId, owner) ? 1 : 0;
}

void CDHtmlDialogEx::EndDialog(int code) {
  if (window_) window_->EndModal(code);
}

void CDHtmlDialogEx::DestroyWindow() {
  if (window_) window_->Destroy();
}

// --- Element operations ---

void CDHtmlDialogEx::SetElementHtml(const std::string& id, const std::string& html) {
  if (window_) window_->SetElementProperty(id, ElementProperty::kInnerHtml, html);
}

void CDHtmlDialogEx::SetElementHtmlPadded(const std::string& id, const std::string& text) {
  SetElementHtml(id, "&nbsp;" + text);
}

void CDHtmlDialogEx::SetElementProperty(const std::string& id, int32_t dispid,
                                        const std::string& text) {
  if (!window_) return;
  switch (dispid) {
    case PROPERTY_CLASS_NAME:
      window_->SetElementProperty(id, ElementProperty::kClassName, text);
      break;
    case PROPERTY_TITLE:
      window_->SetElementProperty(id, ElementProperty::kTitle, text);
      break;
    case PROPERTY_VALUE:
      window_->SetElementProperty(id, ElementProperty::kValue, text);
      break;
    case PROPERTY_INNER_TEXT:
      window_->SetElementProperty(id, ElementProperty::kInnerText, text);
      break;
    default:
      break;  // a property this layer does not know: nothing happens
  }
}

void CDHtmlDialogEx::SetElementTitle(const std::string& id, const std::string& text) {
  if (window_) window_->SetElementProperty(id, ElementProperty::kTitle, text);
}

void CDHtmlDialogEx::SetElementPlaceholder(const std::string& id, const std::string& text) {
  if (window_) window_->SetElementProperty(id, ElementProperty::kPlaceholder, text);
}

void CDHtmlDialogEx::SetSelectDisabled(const std::string& id, int16_t disabled) {
  if (window_) window_->SetSelectDisabled(id, disabled != 0);
}

void CDHtmlDialogEx::SetElementOuterHtml(const std::string& id, const std::string& html) {
  if (window_) window_->SetElementProperty(id, ElementProperty::kOuterHtml, html);
}

void CDHtmlDialogEx::SetElementStyle(const std::string& id, const std::string& cssProperty,
                                     const std::string& value) {
  if (window_) window_->SetElementStyle(id, cssProperty, value);
}

bool CDHtmlDialogEx::HasElement(const std::string& id) const {
  return window_ && window_->HasElement(id);
}

void CDHtmlDialogEx::SetFirstStyleSheetHref(const std::string& href,
                                            std::function<void(bool)> done) {
  if (!window_) {
    // The callback still runs when there is no window, so a caller waiting for the outcome gets
    // one.
    if (done) done(false);
    return;
  }
  window_->SetFirstStyleSheetHref(href, std::move(done));
}

void CDHtmlDialogEx::FollowTheme(const std::string& uri) {
  // The address is kept even while the page is not shown. An empty one is stored but leaves the
  // current style sheet in place.
  themeStyleSheetUri = uri;
  if (pageShown && !uri.empty()) SetFirstStyleSheetHref(uri, nullptr);
}

// --- Window operations ---

void CDHtmlDialogEx::SetClientSize(int32_t width, int32_t height, int32_t extraMenuLines) {
  if (!window_) return;
  const platform::Size wanted{width, height};
  // Nothing is resized when the client area already fits, and extraMenuLines then has no effect.
  if (window_->ClientSize() == wanted) return;
  const platform::Size outer = window_->WindowSizeForClient(wanted);
  const int firstHeight = outer.height + extraMenuLines * window_->MenuBarLineHeight();
  window_->ResizeWindow({outer.width, firstHeight});
  const platform::Size client = window_->ClientSize();
  if (client.height == height) return;
  // The menu bar may take more or less height than assumed, so the second resize corrects by the
  // measured difference. With 600 wanted, a first height of 640 and a client height of 576, the
  // window becomes 640 + (600 - 576) = 664 high.
  window_->ResizeWindow({outer.width, firstHeight + (height - client.height)});
}

void CDHtmlDialogEx::OpenPage(int32_t width, int32_t height, const std::string& path) {
  if (!window_) return;
  SetClientSize(ZoomedLength(width, zoomFactor), ZoomedLength(height, zoomFactor), 0);
  CenterWindow();
  // A DoDataExchange override runs here with a null window, so it must not use dx.window()
  // unchecked.
  DataExchange collect(DataExchange::Mode::kCollect, nullptr);
  DoDataExchange(collect);
  std::vector<std::string> clickNames;
  for (const auto& entry : GetDHtmlEventMap()) clickNames.push_back(entry.element);
  // The window learns which values and clicks the page code needs before it is told to load the
  // page.
  window_->SetPageBindings(collect.boundIds(), std::move(clickNames));
  window_->Navigate(platform::FileUriFromPath(path));
}

bool CDHtmlDialogEx::UpdateData(bool saveAndValidate) {
  if (!window_) return false;
  DataExchange dx(saveAndValidate ? DataExchange::Mode::kFromPage : DataExchange::Mode::kToPage,
                  window_.get());
  DoDataExchange(dx);
  return true;
}

void CDHtmlDialogEx::SetWindowText(const std::string& title) {
  if (window_) window_->SetTitle(title);
}

std::string CDHtmlDialogEx::GetWindowText() const {
  return window_ ? window_->Title() : "";
}

void CDHtmlDialogEx::ShowWindow(bool show) {
  if (!window_) return;
  if (!show) {
    window_->Hide();
    return;
  }
  // OnWindowPosChanging gets the flag by reference; an override that clears it keeps the window
  // hidden although showing was asked for.
  uint32_t flags = POSITION_SHOWS_WINDOW;
  OnWindowPosChanging(flags);
  if (flags & POSITION_SHOWS_WINDOW) window_->Show();
}

bool CDHtmlDialogEx::IsWindowVisible() const {
  return window_ && window_->IsVisible();
}

void CDHtmlDialogEx::CenterWindow() {
  if (window_) window_->Center();
}

// The previous Menu is freed here, so pointers obtained earlier from GetMenu are no longer valid.
void CDHtmlDialogEx::SetMenu(std::unique_ptr<Menu> menu) {
  menu_ = std::move(menu);
  SyncMenuBar(true);
}

void CDHtmlDialogEx::SetMenu(Menu* menu) {
  // This overload takes no ownership. A pointer to some other menu is ignored, as the window
  // mirrors only menu_.
  if (menu != menu_.get()) return;
  SyncMenuBar(true);
}

void CDHtmlDialogEx::DrawMenuBar() {
  SyncMenuBar(true);
}

void CDHtmlDialogEx::SyncMenuBar(bool force) {
  if (!window_) return;
  if (!force) {
    // Compares by content. With no menu now and none mirrored before, the two also count as the
    // same.
    const bool same = menu_ ? (mirrored_ && *menu_ == *mirrored_) : !mirrored_;
    if (same) return;
  }
  window_->SetMenuBar(menu_.get());
  // A deep copy is needed because callers edit menu_ through GetMenu; a kept pointer would see
  // those edits too and never show a difference.
  mirrored_ = menu_ ? std::make_unique<Menu>(*menu_) : nullptr;
}

int CDHtmlDialogEx::GetOpticalZoom() const {
  return window_ ? window_->ZoomPercent() : 100;
}

void CDHtmlDialogEx::SetOpticalZoom(int percent) {
  if (window_) window_->SetZoomPercent(percent);
}

void CDHtmlDialogEx::OpenExternal(const std::string& uri) {
  if (window_) window_->OpenExternal(uri);
}

bool CDHtmlDialogEx::RouteCommand(uint32_t command) {
  // Read before OnCommand runs, because the handler may delete this dialog, as a cancelled
  // modeless window can. The loop reads each owner's parent in advance for the same reason, and no
  // member is touched afterwards.
  CDHtmlDialogEx* owner = parent_;
  if (OnCommand(command)) return true;
  for (CDHtmlDialogEx* next = owner; next != nullptr;) {
    CDHtmlDialogEx* above = next->parent_;
    if (next->OnCommand(command)) return true;
    next = above;
  }
  const auto& app = ApplicationHandler();
  return app && app(command);
}

// --- Any thread ---

void CDHtmlDialogEx::PostTask(std::function<void()> task) {
  if (!window_) return;
  // The flag is captured by value along with this, so a task that runs after the dialog is gone
  // sees false and returns without using this. A task posted while there is no window is dropped.
  window_->Post([this, alive = alive_, task = std::move(task)] {
    if (!*alive) return;
    task();
    if (*alive) SyncMenuBar(false);
  });
}

void CDHtmlDialogEx::PostMessage(uint32_t message, std::any payload) {
  // The payload moves into the task, and the message table is asked for only when the task runs,
  // not at posting time.
  PostTask([this, m = WindowMessage{message, std::move(payload)}] { DispatchMessage(m); });
}

void CDHtmlDialogEx::DispatchMessage(const WindowMessage& message) {
  for (const auto& entry : GetMessageMap()) {
    // The kind is tested as well, so a command with the same number is not taken for a message.
    // The first match ends the search, and a message without an entry is ignored.
    if (entry.kind == MessageMapEntry::Kind::kMessage && entry.firstId == message.id) {
      entry.handler(message);
      return;
    }
  }
}

void CDHtmlDialogEx::StartTimer(uint32_t id, uint32_t elapseMs, std::function<void()> callback) {
  if (!window_) return;
  // Guarded like PostTask: the callback is skipped once the dialog is gone, and the flag is tested
  // again afterwards because the callback itself may delete it.
  window_->SetTimer(id, elapseMs, [this, alive = alive_, callback = std::move(callback)] {
    if (!*alive) return;
    callback();
    if (*alive) SyncMenuBar(false);
  });
}

void CDHtmlDialogEx::StopTimer(uint32_t id) {
  if (window_) window_->KillTimer(id);
}

void CDHtmlDialogEx::MessageBoxOk(const std::string& text, const std::string& caption) {
  if (window_) window_->ShowMessageBox(text, caption);
}

// --- Overridable steps ---

MessageMap CDHtmlDialogEx::GetMessageMap() {
  return {};
}

DHtmlEventMap CDHtmlDialogEx::GetDHtmlEventMap() {
  return {};
}

void CDHtmlDialogEx::DoDataExchange(DataExchange&) {}

bool CDHtmlDialogEx::PreTranslateMessage(const platform::KeyPress& key) {
  if (accelerators) {
    if (auto command = TranslateAccelerator(*accelerators, key)) {
      RouteCommand(*command);
      // The key is consumed even if no one handled the command. F5 carries command 1, equal to
      // RESULT_OK, and so reaches OnOK unless a table entry takes it first.
      return true;
    }
  }
  // Only Esc without modifiers cancels, and only when the accelerator table had no entry for it.
  if (key.key == platform::keys::kEscape && !key.ctrl && !key.alt && !key.shift) {
    RouteCommand(static_cast<uint32_t>(RESULT_CANCEL));
    return true;
  }
  return false;
}

void CDHtmlDialogEx::PostNcDestroy() {
  // No member may be used after this call; OnWindowDestroyed therefore makes it its last step.
  if (isModeless) delete this;
}

bool CDHtmlDialogEx::OnInitDialog() {
  accelerators = &SharedAccelerators();
  return true;
}

void CDHtmlDialogEx::OnOK() {}

void CDHtmlDialogEx::OnCancel() {
  if (!isModeless) {
    EndDialog(RESULT_CANCEL);
    return;
  }
  // Must come before DestroyWindow, which can lead to deletion of this object and with it
  // menuOwner and menuCommandId.
  if (menuCommandId != 0 && menuOwner != nullptr) {
    if (Menu* menu = menuOwner->GetMenu()) menu->EnableByCommand(menuCommandId, true);
    menuOwner->SetMenu(menuOwner->GetMenu());
    menuOwner->DrawMenuBar();
  }
  DestroyWindow();
}

void CDHtmlDialogEx::OnDocumentComplete(const std::string& url) {
  // Other loads, such as "about:blank", must not fill or show the window.
  if (!IsPageUrl(url)) return;
  // The fields go into the page before the window appears, so the user does not see it unfilled.
  // pageShown is set before ShowWindow, so overrides called from there already find it set.
  UpdateData(false);
  pageShown = 1;
  ShowWindow(true);
}

bool CDHtmlDialogEx::OnCommand(uint32_t command) {
  // The table is searched before the built-in results, so an entry for command 1 or 2 replaces
  // OnOK or OnCancel. Both ends of a range match, and where entries overlap the earlier one wins.
  for (const auto& entry : GetMessageMap()) {
    if (entry.kind == MessageMapEntry::Kind::kCommand && command >= entry.firstId &&
        command <= entry.lastId) {
      entry.handler(WindowMessage{command, {}});
      return true;
    }
  }
  if (command == static_cast<uint32_t>(RESULT_OK)) {
    OnOK();
    return true;
  }
  if (command == static_cast<uint32_t>(RESULT_CANCEL)) {
    OnCancel();
    return true;
  }
  return false;
}

void CDHtmlDialogEx::OnWindowPosChanging(uint32_t&) {}

// --- Events from the window ---

void CDHtmlDialogEx::OnMenuCommand(uint32_t command) {
  auto alive = alive_;
  RouteCommand(command);
  if (*alive) SyncMenuBar(false);
}

bool CDHtmlDialogEx::OnKeyPress(const platform::KeyPress& key) {
  auto alive = alive_;
  // The result is held in a local, since the dialog may no longer exist when it is returned.
  const bool consumed = PreTranslateMessage(key);
  if (*alive) SyncMenuBar(false);
  return consumed;
}

bool CDHtmlDialogEx::OnPageClick(const std::string& element) {
  auto alive = alive_;
  int result = 0;
  // The returned table lives until the loop ends, so the running handler stays valid even if it
  // deletes the dialog. Only the first entry for the element runs; with none, the result stays 0
  // and the page's own action goes ahead.
  for (const auto& entry : GetDHtmlEventMap()) {
    if (entry.element == element) {
      result = entry.handler(element);
      break;
    }
  }
  if (*alive) SyncMenuBar(false);
  return result != 0;
}

void CDHtmlDialogEx::OnDocumentLoaded(const std::string& url) {
  auto alive = alive_;
  OnDocumentComplete(url);
  if (*alive) SyncMenuBar(false);
}

void CDHtmlDialogEx::OnCloseRequest() {
  auto alive = alive_;
  // Closing takes the same route as Esc, so a table entry for RESULT_CANCEL or an OnCancel
  // override decides what happens.
  RouteCommand(static_cast<uint32_t>(RESULT_CANCEL));
  if (*alive) SyncMenuBar(false);
}

void CDHtmlDialogEx::OnWindowDestroyed() {
  // The native window is gone; keep its object until this call returns.
  auto gone = std::move(window_);
  // With window_ emptied and the mirror dropped, the dialog counts as having no window, and
  // CreateWindow could make a new one.
  mirrored_.reset();
  // Skipped during destruction, where the object is already on its way out. Otherwise a modeless
  // dialog is deleted here, while the local variable still holds the native window.
  if (!inDestructor_) PostNcDestroy();
}

}  // namespace vqx::ui
