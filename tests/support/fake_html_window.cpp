/*
 * Stands in for a real HTML window: the page is a map of elements, and no native window is ever
 * opened. Calls from the code under test change that map or are logged, while a test plays the
 * user and the system through calls such as Click, CompleteDocument and FireTimer, which reach the
 * event sink or run stored callbacks. Nothing happens by itself: posted tasks, timers and the save
 * chooser wait until the test runs or answers them. One mutex guards timers, posted tasks and
 * message boxes, the state that other threads may touch; the rest is used without it.
 */
#include "support/fake_html_window.h"

#include <algorithm>
#include <utility>

namespace vqx::test {

using platform::ElementProperty;

// The constructing thread counts as the window's thread; ShowMessageBox compares its caller
// against it.
FakeHtmlWindow::FakeHtmlWindow(FakeHtmlWindowFactory* factory, platform::HtmlWindowEvents& sink,
                               FakeHtmlWindow* owner)
    : factory_(factory), events_(sink), owner_(owner), windowThread_(std::this_thread::get_id()) {
  if (owner_) owner_->children_.push_back(this);
}

// Unlinks both ways: the owner forgets this window, and children that outlive it lose their owner
// pointer, so their own destructors don't reach into freed memory.
FakeHtmlWindow::~FakeHtmlWindow() {
  if (owner_) std::erase(owner_->children_, this);
  for (FakeHtmlWindow* child : children_) child->owner_ = nullptr;
  if (factory_) std::erase(factory_->windows, this);
}

// --- The page ---

FakeElement& FakeHtmlWindow::AddElement(const std::string& id, FakeElement element) {
  return elements_[id] = std::move(element);
}

FakeElement& FakeHtmlWindow::AddSelect(const std::string& id, std::vector<std::string> optionValues,
                                       int selectedIndex) {
  FakeElement select;
  select.tag = "select";
  select.name = id;
  select.options = std::move(optionValues);
  // An empty list has no selection (-1). An index out of range is kept as given but sets no value:
  // with options a and b, index 1 gives value b, while index 5 leaves the value unset.
  select.selectedIndex = select.options.empty() ? -1 : selectedIndex;
  if (select.selectedIndex >= 0 && select.selectedIndex < static_cast<int>(select.options.size())) {
    select.value = select.options[static_cast<std::size_t>(select.selectedIndex)];
  }
  return AddElement(id, std::move(select));
}

FakeElement& FakeHtmlWindow::AddInput(const std::string& id, std::string value) {
  FakeElement input;
  input.tag = "input";
  input.value = std::move(value);
  return AddElement(id, std::move(input));
}

void FakeHtmlWindow::RemoveElement(const std::string& id) {
  elements_.erase(id);
}

void FakeHtmlWindow::ClearPage() {
  elements_.clear();
}

FakeElement* FakeHtmlWindow::Element(const std::string& id) {
  auto it = elements_.find(id);
  return it == elements_.end() ? nullptr : &it->second;
}

// --- Acting ---

std::optional<bool> FakeHtmlWindow::Click(const std::string& id) {
  std::string current = id;
  // Walks from the clicked element up through its parents, as a click bubbles. The limit of 64
  // steps ends the walk even if a test has linked parents in a circle.
  for (int depth = 0; depth < 64 && !current.empty(); ++depth) {
    const FakeElement* element = Element(current);
    if (!element) return std::nullopt;
    // A watched entry matches by id or by name, and the sink is told the watched entry, not the id
    // that was clicked. A click on a span whose parent is the watched "start" therefore arrives as
    // "start". The first match ends the walk.
    for (const auto& watched : clickNames) {
      if (watched == current || (!element->name.empty() && watched == element->name)) {
        return events_.OnPageClick(watched);
      }
    }
    current = element->parent;
  }
  return std::nullopt;
}

void FakeHtmlWindow::UserSelect(const std::string& id, int index) {
  FakeElement* select = Element(id);
  // A choice that the list doesn't offer changes nothing. A valid one updates index and value
  // together but is neither logged nor announced; the window code sees it at its next read.
  if (!select || index < 0 || index >= static_cast<int>(select->options.size())) return;
  select->selectedIndex = index;
  select->value = select->options[static_cast<std::size_t>(index)];
}

void FakeHtmlWindow::UserType(const std::string& id, const std::string& value) {
  if (FakeElement* input = Element(id)) input->value = value;
}

void FakeHtmlWindow::CompleteDocument(std::optional<std::string> url) {
  // Without a url, the load is reported for the address last given to Navigate, which itself loads
  // nothing.
  events_.OnDocumentLoaded(url ? *url : currentUri_);
}

bool FakeHtmlWindow::PressKey(const platform::KeyPress& key) {
  return events_.OnKeyPress(key);
}

void FakeHtmlWindow::PressCloseBox() {
  events_.OnCloseRequest();
}

void FakeHtmlWindow::ChooseMenuCommand(uint32_t command) {
  events_.OnMenuCommand(command);
}

std::size_t FakeHtmlWindow::RunPosted() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // The queue is emptied under the lock but the tasks run outside it, so a task may call Post
    // without deadlock. What it posts waits for the next RunPosted and isn't in the returned
    // count.
    batch.swap(posted_);
  }
  for (auto& task : batch) task();
  return batch.size();
}

bool FakeHtmlWindow::FireTimer(uint32_t id) {
  std::function<void()> callback;
  {
    std::lock_guard lock(mutex_);
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    callback = std::move(it->second.callback);
    // A timer fires once. It is removed before its callback runs, so the callback can set the same
    // id again and that new timer survives.
    timers_.erase(it);
  }
  callback();
  return true;
}

bool FakeHtmlWindow::HasTimer(uint32_t id) const {
  std::lock_guard lock(mutex_);
  return timers_.count(id) != 0;
}

std::optional<uint32_t> FakeHtmlWindow::TimerElapse(uint32_t id) const {
  std::lock_guard lock(mutex_);
  auto it = timers_.find(id);
  if (it == timers_.end()) return std::nullopt;
  return it->second.elapseMs;
}

std::vector<MessageBoxCall> FakeHtmlWindow::MessageBoxes() const {
  std::lock_guard lock(mutex_);
  return messageBoxes_;
}

std::vector<ElementOp> FakeHtmlWindow::OpsOf(const std::string& op) const {
  std::vector<ElementOp> matching;
  for (const auto& entry : ops) {
    if (entry.op == op) matching.push_back(entry);
  }
  return matching;
}

void FakeHtmlWindow::Record(const std::string& id, const std::string& op, const std::string& value,
                            bool found) {
  // Writes to missing elements are logged too, with found false, so a test can spot them.
  ops.push_back({id, op, value, found});
}

// --- platform::HtmlWindow: page ---

void FakeHtmlWindow::SetPageBindings(std::vector<std::string> ids, std::vector<std::string> names) {
  boundIds = std::move(ids);
  clickNames = std::move(names);
  copy_.SetBindings(boundIds);
}

void FakeHtmlWindow::Navigate(const std::string& uri) {
  navigations.push_back(uri);
  currentUri_ = uri;
}

namespace {

platform::ElementKind KindOf(const FakeElement& element) {
  if (element.tag == "select") return platform::ElementKind::kSelect;
  if (element.tag == "input") return platform::ElementKind::kLineInput;
  if (element.tag == "textarea") return platform::ElementKind::kValued;
  return platform::ElementKind::kOther;
}

platform::PageElement ToPage(const FakeElement& element) {
  platform::PageElement page;
  page.kind = KindOf(element);
  page.state.isSelect = page.kind == platform::ElementKind::kSelect;
  page.state.value = element.value;
  page.state.selectedIndex = element.selectedIndex;
  page.state.options = element.options;
  page.state.innerText = element.innerText;
  page.className = element.className;
  page.title = element.title;
  page.disabled = element.disabled;
  return page;
}

// Copies back only what a page write can change; tag, name, parent, style and the stored markup
// stay as they are in the element.
void FromPage(const platform::PageElement& page, FakeElement& element) {
  element.value = page.state.value;
  element.selectedIndex = page.state.selectedIndex;
  element.options = page.state.options;
  element.innerText = page.state.innerText;
  element.className = page.className;
  element.title = page.title;
  element.disabled = page.disabled;
}

}  // namespace

const platform::PageState& FakeHtmlWindow::Copy() const {
  // The page reports at every read: the copy is the page as it is now.
  platform::PageReport report;
  for (const auto& [id, element] : elements_) {
    report.ids.push_back(id);
    platform::ReportedElement& reported = report.bound[id];
    const platform::ElementKind kind = KindOf(element);
    reported.isSelect = kind == platform::ElementKind::kSelect;
    reported.lineInput = kind == platform::ElementKind::kLineInput;
    // Only selects, inputs and textareas report a value; for other tags the field stays at its
    // default.
    if (kind != platform::ElementKind::kOther) reported.value = element.value;
    reported.selectedIndex = element.selectedIndex;
    reported.options = element.options;
    reported.innerText = element.innerText;
  }
  copy_.ApplyReport(report);
  return copy_;
}

bool FakeHtmlWindow::HasElement(const std::string& id) const {
  return elements_.count(id) != 0;
}

const platform::ElementState* FakeHtmlWindow::FindElement(const std::string& id) const {
  // The pointer comes from the shared copy, which the next read updates again, so use it before
  // reading anything else.
  return Copy().Find(id);
}

void FakeHtmlWindow::RunWrite(const platform::PageWrite& write) {
  auto it = elements_.find(write.id);
  if (it == elements_.end()) return;
  FakeElement& element = it->second;
  platform::PageElement page = ToPage(element);
  // The platform's own write rule is applied to a converted element, so the double doesn't need a
  // second version of it.
  platform::PageState::ApplyWrite(page, write);
  if (write.op == "innerHTML") element.innerHtml = write.value;
  if (write.op != "outerHTML") {
    FromPage(page, element);
    return;
  }
  // The markup takes the element's place: under its own id, with its own tag.
  const auto tag = platform::FirstElementTag(write.value);
  FakeElement fresh;
  fresh.tag = tag ? tag->name : element.tag;
  fresh.name = element.name;
  fresh.outerHtml = write.value;
  fresh.parent = element.parent;
  FromPage(page, fresh);
  const std::string freshId = tag && tag->id ? *tag->id : "";
  // Markup with another id, or with none, removes the old entry: replacing "a" by markup with id
  // "b" leaves only "b", and markup without an id leaves neither. Erasing ends the life of
  // `element`, so all that is carried over must be in `fresh` by now.
  if (freshId != write.id) elements_.erase(it);
  if (!freshId.empty()) elements_[freshId] = std::move(fresh);
}

void FakeHtmlWindow::SetElementProperty(const std::string& id, ElementProperty property,
                                        const std::string& text) {
  const std::string op = platform::OpName(property);
  // Logged before the write, because an outerHTML write can remove the id and found would then be
  // wrong.
  Record(id, op, text, HasElement(id));
  RunWrite({op, id, text, {}});
}

void FakeHtmlWindow::SetElementStyle(const std::string& id, const std::string& cssProperty,
                                     const std::string& value) {
  FakeElement* element = Element(id);
  Record(id, "style:" + cssProperty, value, element != nullptr);
  if (element) element->style[cssProperty] = value;
}

void FakeHtmlWindow::SetSelectDisabled(const std::string& id, bool disabled) {
  FakeElement* element = Element(id);
  // Found is true only for a select; an element with another tag is logged as not found.
  Record(id, "disabled", disabled ? "true" : "false", element && element->tag == "select");
  RunWrite({"disabled", id, disabled ? "true" : "false", {}});
}

void FakeHtmlWindow::SetFirstStyleSheetHref(const std::string& href,
                                            std::function<void(bool)> done) {
  Record("", "styleSheetHref", href, hasStyleSheet);
  if (hasStyleSheet) styleSheetHref = href;
  // The answer comes before this call returns, and tells whether the page has a style sheet at
  // all.
  if (done) done(hasStyleSheet);
}

void FakeHtmlWindow::SetZoomPercent(int percent) {
  zoom.SetPercent(percent);
  events.push_back("Zoom " + std::to_string(percent));
}

// --- platform::HtmlWindow: window ---

void FakeHtmlWindow::SetTitle(const std::string& text) {
  title = text;
  events.push_back("Title " + text);
}

void FakeHtmlWindow::Show() {
  visible = true;
  events.push_back("Show");
}

void FakeHtmlWindow::Hide() {
  visible = false;
  events.push_back("Hide");
}

void FakeHtmlWindow::Center() {
  events.push_back("Center");
}

platform::Size FakeHtmlWindow::ClientSize() const {
  // A menu bar can wrap in a narrow window, so its line count depends on the width. With a window
  // of 800x600, a frame of 16x39 and a 20 high menu on two lines, the client area is 784x521.
  const int lines = menuBar ? (menuBarLinesAt ? menuBarLinesAt(windowSize.width) : 1) : 0;
  return {windowSize.width - frame.width, windowSize.height - frame.height - lines * menuBarHeight};
}

platform::Size FakeHtmlWindow::WindowSizeForClient(platform::Size client) const {
  // An estimate, like one made before the real frame is known: it uses frameEstimate if set and
  // always counts one menu line. With the sizes above, 784x541 asks for 800x600, yet a menu on two
  // lines leaves only 521 of height.
  const platform::Size assumed = frameEstimate.value_or(frame);
  return {client.width + assumed.width, client.height + assumed.height + menuBarHeight};
}

void FakeHtmlWindow::ResizeWindow(platform::Size size) {
  resizes.push_back(size);
  windowSize = size;
}

void FakeHtmlWindow::SetMenuBar(const platform::Menu* menu) {
  ++menuBarMirrors;
  events.push_back("SetMenuBar");
  if (menu) {
    menuBar = *menu;
  } else {
    menuBar.reset();
  }
}

int FakeHtmlWindow::RunModal() {
  modal = true;
  // There is no message loop: the factory's hook acts as the user while the dialog is up, and the
  // call returns when the hook does. EndModal only stores the code; without one the result is -1.
  if (factory_ && factory_->onRunModal) factory_->onRunModal(*this);
  modal = false;
  return endCode.value_or(-1);
}

void FakeHtmlWindow::EndModal(int code) {
  endCode = code;
  events.push_back("EndModal " + std::to_string(code));
}

void FakeHtmlWindow::Destroy() {
  if (destroyed) return;
  // Set before anything else, so a second call made during the teardown returns at once.
  destroyed = true;
  visible = false;
  events.push_back("Destroy");
  // Owned windows go first, as a native owner takes them down with it.
  const auto children = children_;
  for (FakeHtmlWindow* child : children) child->Destroy();
  {
    // Pending timers and tasks are dropped unrun. The lock ends with this block, before the sink
    // is told, because the mutex may go away together with the window.
    std::lock_guard lock(mutex_);
    timers_.clear();
    posted_.clear();
  }
  chooserAnswer_ = nullptr;  // a gone window answers nothing
  events_.OnWindowDestroyed();  // may delete this
}

void FakeHtmlWindow::OpenExternal(const std::string& uri) {
  externalLinks.push_back(uri);
}

bool FakeHtmlWindow::CopyToClipboard(const std::string& utf8) {
  if (!clipboardWorks) return false;
  clipboard.push_back(utf8);
  return true;
}

void FakeHtmlWindow::ChooseSaveFile(const platform::SaveFileRequest& request,
                                    std::function<void(std::optional<std::string>)> chosen) {
  // One chooser at a time: a request made while another is unanswered is dropped and not recorded.
  if (destroyed || chooserAnswer_) return;
  saveChoosers.push_back(request);
  chooserAnswer_ = std::move(chosen);
}

bool FakeHtmlWindow::AnswerSaveChooser(std::optional<std::string> path) {
  if (!chooserAnswer_) return false;
  auto answer = std::move(chooserAnswer_);
  // Cleared before the answer runs, so that the callback can open the next chooser.
  chooserAnswer_ = nullptr;
  answer(std::move(path));
  return true;
}

void FakeHtmlWindow::SnapshotPage(std::function<void(platform::PageSnapshot)> done) {
  if (destroyed) return;
  ++snapshots;
  done(snapshot);
}

// --- Any thread ---

void FakeHtmlWindow::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(task));
}

void FakeHtmlWindow::SetTimer(uint32_t id, uint32_t elapseMs, std::function<void()> callback) {
  std::lock_guard lock(mutex_);
  // Setting an id that is already pending replaces its time and callback.
  timers_[id] = Timer{elapseMs, std::move(callback)};
}

void FakeHtmlWindow::KillTimer(uint32_t id) {
  std::lock_guard lock(mutex_);
  timers_.erase(id);
}

void FakeHtmlWindow::ShowMessageBox(const std::string& text, const std::string& caption) {
  std::lock_guard lock(mutex_);
  messageBoxes_.push_back({text, caption, std::this_thread::get_id() == windowThread_});
}

// --- Factory ---

std::unique_ptr<platform::HtmlWindow> FakeHtmlWindowFactory::Create(
    platform::HtmlWindowEvents& events, platform::HtmlWindow* owner) {
  // A null owner, or one that isn't a fake window, gives a window without an owner.
  auto window =
      std::make_unique<FakeHtmlWindow>(this, events, dynamic_cast<FakeHtmlWindow*>(owner));
  // The list doesn't own the windows; each one's destructor takes it out again. The hook below
  // runs before the caller has the window, so a test can fill the page first.
  windows.push_back(window.get());
  ++created;
  if (onCreate) onCreate(*window);
  return window;
}

}  // namespace vqx::test
