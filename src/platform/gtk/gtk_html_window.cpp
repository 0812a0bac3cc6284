/*
 * Hosts one web view in a GTK window and talks to its page through a bridge script. The program's
 * writes change the copy in page_ at once and reach the page in batches from FlushWrites; the
 * page's answers and its load, click and change messages return through ApplyReport into the same
 * copy. Other threads get in through queue_, which the window's main loop drains. The shared
 * alive_ flag guards callbacks that can outlast the object, and OnNativeDestroyed takes the native
 * side down, whoever began it. InitGtk has to run before a window is made.
 */
#include "platform/gtk/gtk_html_window.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/file_uri.h"
#include "platform/gtk/clipboard.h"
#include "platform/gtk/gtk_app.h"
#include "platform/gtk/gtk_menu_bar.h"
#include "platform/gtk/message_boxes.h"
#include "platform/gtk/page_snapshot.h"
#include "platform/gtk/save_chooser.h"
#include "platform/gtk/seatless_display.h"
#include "platform/gtk/window_placement.h"

namespace vqx::platform::gtk {

// A message box wanted by another thread, shared by that thread, which sleeps on cv, and the
// window's thread, which shows it. Because done is the wait's condition, a Finish that comes
// before the wait is not lost. Finish may run twice, from the posted task and from
// OnNativeDestroyed; the second call does no harm.
struct GtkHtmlWindow::MessageBoxRequest {
  std::string text;
  std::string caption;
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  void Finish() {
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    cv.notify_all();
  }
};

namespace {

// How long a finished document waits for the bridge's first report.
constexpr guint kReportWaitMs = 3000;
// Longest text taken from a page message.
constexpr std::size_t kMaxPageText = 1 << 20;

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The one list of schemes that may leave the program; a file link or any other scheme is not
// handed to the desktop.
bool IsExternalLink(const std::string& uri) {
  return StartsWith(uri, "http://") || StartsWith(uri, "https://") || StartsWith(uri, "mailto:");
}

// The trailing slash stays: "/opt/a/x.html" gives "/opt/a/", so a prefix test with it does not
// match "/opt/ab/x.html".
std::string FolderPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Property access on a page message; everything the page sends is checked.
JSCValue* Property(JSCValue* object, const char* name) {
  return jsc_value_object_get_property(object, name);
}

// Gives nullopt for a missing property, a value that is not a string and text longer than
// kMaxPageText (1 << 20 = 1048576 bytes). An empty string is a value, not nullopt.
std::optional<std::string> StringProperty(JSCValue* object, const char* name) {
  JSCValue* value = Property(object, name);
  std::optional<std::string> text;
  if (value && jsc_value_is_string(value)) {
    char* raw = jsc_value_to_string(value);
    std::string s = raw ? raw : "";
    g_free(raw);
    if (s.size() <= kMaxPageText) text = std::move(s);
  }
  if (value) g_object_unref(value);
  return text;
}

// Strict about the type: a number or string that script would treat as true counts as false here,
// as does a missing property.
bool BooleanProperty(JSCValue* object, const char* name) {
  JSCValue* value = Property(object, name);
  const bool set = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value) g_object_unref(value);
  return set;
}

// Items that are not strings are left out, so the result can be shorter than the page's array; a
// property that is not an array gives an empty list.
std::vector<std::string> StringArray(JSCValue* object, const char* name) {
  std::vector<std::string> items;
  JSCValue* array = Property(object, name);
  if (array && jsc_value_is_array(array)) {
    JSCValue* length = Property(array, "length");
    const int count = length && jsc_value_is_number(length) ? jsc_value_to_int32(length) : 0;
    if (length) g_object_unref(length);
    // The page supplies the length, so the loop has a limit of its own and looks at no more than
    // 100000 items.
    for (int i = 0; i < count && i < 100000; ++i) {
      JSCValue* item = jsc_value_object_get_property_at_index(array, static_cast<guint>(i));
      if (item && jsc_value_is_string(item)) {
        char* raw = jsc_value_to_string(item);
        items.emplace_back(raw ? raw : "");
        g_free(raw);
      }
      if (item) g_object_unref(item);
    }
  }
  if (array) g_object_unref(array);
  return items;
}

// Carries one evaluation's completion. The caller allocates it and OnEvaluated frees it; holding
// alive by shared pointer keeps the flag readable after the window object is gone.
struct EvalCall {
  std::shared_ptr<bool> alive;
  std::function<void(JSCValue*)> done;
};

// Also runs for a failed or cancelled evaluation, so the EvalCall is freed then too and done gets
// a null value. The value is only lent: done must take a reference to keep it.
void OnEvaluated(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<EvalCall> call(static_cast<EvalCall*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (error) g_error_free(error);
  // done may capture the window, and a cancelled evaluation can complete after the window was
  // deleted, so the flag is read first.
  if (*call->alive && call->done) call->done(value);
  if (value) g_object_unref(value);
}

struct TimerData {
  GtkHtmlWindow* self;
  uint32_t id;
  std::function<void()> callback;
};

}  // namespace

// --- Signal handlers ---

struct GtkHtmlWindow::Callbacks {
  static GtkHtmlWindow* Self(gpointer data) { return static_cast<GtkHtmlWindow*>(data); }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    Self(data)->events_.OnCloseRequest();
    return TRUE;  // the dialog decides whether the window goes
  }

  static void OnDestroy(GtkWidget*, gpointer data) { Self(data)->OnNativeDestroyed(); }

  static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    KeyPress key;
    // Lower case, so that Shift or Caps Lock does not turn a shortcut into another key; Shift is
    // reported separately.
    key.key = gdk_keyval_to_lower(event->keyval);
    key.ctrl = (event->state & GDK_CONTROL_MASK) != 0;
    key.alt = (event->state & GDK_MOD1_MASK) != 0;
    key.shift = (event->state & GDK_SHIFT_MASK) != 0;
    return Self(data)->events_.OnKeyPress(key) ? TRUE : FALSE;
  }

  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                gpointer) {
    return TRUE;  // no browser context menu
  }

  // Reached when the page wants a new window, such as for a link with a target. Web and mail links
  // go to OpenExternal, the rest is dropped.
  static GtkWidget* OnCreateView(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (uri && IsExternalLink(uri)) Self(data)->OpenExternal(uri);
    return nullptr;  // never a second view
  }

  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer data) {
    GtkHtmlWindow* self = Self(data);
    // FALSE leaves responses to WebKit's own handling; the cast below fits only navigation
    // decisions.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const std::string uri = request ? webkit_uri_request_get_uri(request) : "";
    // A request for a new window does not enter this branch, so it is refused below even when it
    // names the program's own page.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      const auto wanted = PathFromFileUri(self->requestedUri_);
      const auto target = PathFromFileUri(uri);
      if (wanted && target && *wanted == *target) {
        webkit_policy_decision_use(decision);  // the program's own page (or a jump within it)
        return TRUE;
      }
    }
    if (IsExternalLink(uri) && webkit_navigation_action_is_user_gesture(action)) {
      self->OpenExternal(uri);
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    GtkHtmlWindow* self = Self(data);
    // At commit the new document takes the old one's place, so the copy and the report flag start
    // afresh. The bridge's load message normally comes between commit and finish and sets
    // reportSeen_, which spares the wait below.
    if (event == WEBKIT_LOAD_COMMITTED) {
      self->page_.Reset();
      self->reportSeen_ = false;
      return;
    }
    if (event != WEBKIT_LOAD_FINISHED) return;
    const char* raw = webkit_web_view_get_uri(view);
    // A page that failed to load completes with the URI that was asked for.
    const std::string uri = self->loadFailed_ ? self->failedUri_ : (raw ? raw : "");
    // DeliverDocumentComplete takes this value once, so a late report and the timeout cannot both
    // announce the same load.
    self->pendingComplete_ = uri;
    if (self->IsTrustedPage(uri) && !self->reportSeen_ && !self->loadFailed_) {
      // The bridge reports at DOMContentLoaded; wait for it (briefly), so the
      // page-ready step sees the page's values.
      if (self->completeFallback_) g_source_remove(self->completeFallback_);
      // The wait ends early when the load message arrives, and through OnReportWaitOver after 3 s
      // when none does, so a page without a working bridge still completes.
      self->completeFallback_ = g_timeout_add(kReportWaitMs, OnReportWaitOver, self);
      return;
    }
    self->DeliverDocumentComplete();
  }

  // Only takes note. WebKit still sends the finished event afterwards, and OnLoadChanged then
  // completes with failedUri_ at once instead of waiting for a report.
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingUri, GError*,
                               gpointer data) {
    GtkHtmlWindow* self = Self(data);
    self->loadFailed_ = true;
    self->failedUri_ = failingUri ? failingUri : "";
    return FALSE;  // WebKit shows its error page
  }

  static gboolean OnReportWaitOver(gpointer data) {
    GtkHtmlWindow* self = Self(data);
    // Cleared first, since the return value already ends this source and DeliverDocumentComplete
    // would remove it by id again. The event it sends may delete the window, so self is not used
    // afterwards.
    self->completeFallback_ = 0;
    self->DeliverDocumentComplete();
    return G_SOURCE_REMOVE;
  }

  static void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                              gpointer data) {
    Self(data)->HandleBridgeMessage(webkit_javascript_result_get_js_value(result));
  }

  static void OnViewAllocated(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    GtkHtmlWindow* self = Self(data);
    self->allocated_ = Size{allocation->width, allocation->height};
    self->resizePending_ = false;
  }

  static gboolean OnQueue(gint, GIOCondition, gpointer data) {
    Self(data)->queue_.RunPending();
    return G_SOURCE_CONTINUE;
  }

  static gboolean OnFlush(gpointer data) {
    GtkHtmlWindow* self = Self(data);
    // The return value ends this source; with the id still set, FlushWrites would remove it a
    // second time.
    self->flushSource_ = 0;
    self->FlushWrites();
    return G_SOURCE_REMOVE;
  }

  static void OnMenuActivate(void* context, uint32_t command) {
    GtkHtmlWindow* self = static_cast<GtkHtmlWindow*>(context);
    // After the menu has closed, in order with everything else posted.
    self->queue_.Post([self, command] { self->events_.OnMenuCommand(command); });
  }

  // Fires once. The entry leaves timers_ before the callback runs, so the callback may set the
  // same id again without InstallTimer removing the source that is just firing.
  static gboolean OnTimer(gpointer data) {
    auto* timer = static_cast<TimerData*>(data);
    timer->self->timers_.erase(timer->id);
    // Moved to a local so that nothing of the window is needed from here on: the callback may
    // delete it. The TimerData itself goes with its source, through FreeTimer.
    auto callback = std::move(timer->callback);
    if (callback) callback();
    return G_SOURCE_REMOVE;
  }

  static void FreeTimer(gpointer data) { delete static_cast<TimerData*>(data); }
};

// --- Life ---

GtkHtmlWindow::GtkHtmlWindow(GtkHtmlWindowFactory& factory, HtmlWindowEvents& events,
                             GtkHtmlWindow* owner)
    : factory_(factory),
      events_(events),
      owner_(owner),
      windowThread_(std::this_thread::get_id()),
      cancellable_(g_cancellable_new()) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (owner_ && owner_->window_) {
    gtk_window_set_transient_for(GTK_WINDOW(window_), GTK_WINDOW(owner_->window_));
    // GTK then destroys this window along with its owner, so OnNativeDestroyed can run without a
    // call to Destroy.
    gtk_window_set_destroy_with_parent(GTK_WINDOW(window_), TRUE);
  }
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window_), box_);

  view_ = webkit_web_view_new();
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view_));
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_smooth_scrolling(settings, FALSE);
  // Drawn on the CPU, GPU or none: without accelerated compositing the page
  // never goes through WebKitGTK's DMA-BUF renderer, whose blank pages on some
  // drivers are what WEBKIT_DISABLE_DMABUF_RENDERER=1 is documented for
  // (webkit://gpu under weston: "Policy never" with this, "Renderer DMABuf"
  // without it).
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The view draws the page at the desktop's scale by itself (the monitor's
  // scale factor as its device scale, the text scaling as page zoom); its own
  // zoom level stays 1.0 until the program sets a zoom (PageZoom).
  gtk_box_pack_end(GTK_BOX(box_), view_, TRUE, TRUE, 0);

  WebKitUserContentManager* content =
      webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view_));
  // Registered in the bridge's script world only, so scripts in the page's own world do not find
  // this handler.
  webkit_user_content_manager_register_script_message_handler_in_world(content, kBridgeHandler,
                                                                       kBridgeWorld);
  const std::string signal = std::string("script-message-received::") + kBridgeHandler;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(Callbacks::OnScriptMessage), this);
  InstallUserContent();

  g_signal_connect(window_, "delete-event", G_CALLBACK(Callbacks::OnDelete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(Callbacks::OnDestroy), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(Callbacks::OnKey), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(Callbacks::OnContextMenu), this);
  g_signal_connect(view_, "create", G_CALLBACK(Callbacks::OnCreateView), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(Callbacks::OnDecidePolicy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(Callbacks::OnLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(Callbacks::OnLoadFailed), this);
  g_signal_connect(view_, "size-allocate", G_CALLBACK(Callbacks::OnViewAllocated), this);
  // Only the children are shown here; the window itself stays hidden until Show.
  gtk_widget_show(view_);
  gtk_widget_show(box_);

  // Tasks posted by other threads make the queue's descriptor readable, which wakes the main loop
  // and runs them in OnQueue.
  queueSource_ = g_unix_fd_add(queue_.WakeFd(), G_IO_IN, Callbacks::OnQueue, this);
}

// The flag goes false before anything else, so callbacks that complete during or after the
// teardown leave the object alone.
GtkHtmlWindow::~GtkHtmlWindow() {
  *alive_ = false;
  if (!destroyed_ && window_) {
    // gtk_widget_destroy runs OnNativeDestroyed; deleting_ stops it from sending
    // OnWindowDestroyed, whose receiver may delete the object that is already being deleted.
    deleting_ = true;
    gtk_widget_destroy(window_);
  }
  g_object_unref(cancellable_);
}

// Runs its body once, whether Destroy, the destructor or the owner's end caused it. Sources and
// pending work stop first, the widget pointers are cleared after their last use, and the event
// comes last.
void GtkHtmlWindow::OnNativeDestroyed() {
  if (destroyed_) return;
  destroyed_ = true;
  // Set before the waiting requests are released. ShowMessageBox tests closed_ again under
  // boxMutex_, so a request is either in the list released below or is not added at all.
  closed_ = true;
  // Cancelled evaluations still complete, which is what frees their EvalCall.
  g_cancellable_cancel(cancellable_);
  saveChooser_.reset();
  for (unsigned* source : {&queueSource_, &flushSource_, &completeFallback_}) {
    if (*source) g_source_remove(*source);
    *source = 0;
  }
  // Removing a source also frees its TimerData, and with it the callback.
  for (const auto& [id, source] : timers_) g_source_remove(source);
  timers_.clear();
  {
    std::lock_guard lock(boxMutex_);
    // Wakes the threads blocked in ShowMessageBox, whose tasks may no longer get a turn once the
    // queue's source is gone.
    for (auto& request : boxRequests_) request->Finish();
    boxRequests_.clear();
  }
  if (view_) {
    g_signal_handlers_disconnect_by_data(
        webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view_)), this);
    g_signal_handlers_disconnect_by_data(view_, this);
  }
  g_signal_handlers_disconnect_by_data(window_, this);
  if (modalLoop_) g_main_loop_quit(modalLoop_);
  // Null marks the native side as gone: Show, Navigate and QueueWrite, among others, test these
  // pointers and return.
  window_ = box_ = menuBar_ = view_ = nullptr;
  if (!deleting_) events_.OnWindowDestroyed();  // last: it may delete this
}

void GtkHtmlWindow::Destroy() {
  if (destroyed_ || !window_) return;
  gtk_widget_destroy(window_);  // OnNativeDestroyed runs inside; nothing after it
}

// --- Page ---

void GtkHtmlWindow::SetPageBindings(std::vector<std::string> boundIds,
                                    std::vector<std::string> clickNames) {
  // The page gets the new lists at the next Navigate, which builds the bridge script from them; a
  // page already loaded keeps the script it was given.
  boundIds_ = std::move(boundIds);
  clickNames_ = std::move(clickNames);
  page_.SetBindings(boundIds_);
}

// Replaces what the view injects into pages. The old items go first, or each Navigate would add
// another bridge script beside the last one.
void GtkHtmlWindow::InstallUserContent() {
  if (!view_) return;
  WebKitUserContentManager* content =
      webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view_));
  webkit_user_content_manager_remove_all_scripts(content);
  webkit_user_content_manager_remove_all_style_sheets(content);
  // Injected at document start, so the bridge is in place before the page's elements are parsed,
  // and into the top frame only, so inner frames send no reports.
  WebKitUserScript* script = webkit_user_script_new_for_world(
      BridgeScript(boundIds_, clickNames_).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // A page that scrolls gets no dialog style sheet; the removal above has already dropped the one
  // from an earlier load.
  if (pageScrolls_) return;
  WebKitUserStyleSheet* sheet =
      webkit_user_style_sheet_new(DialogStyleSheet().c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                  WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content, sheet);
  webkit_user_style_sheet_unref(sheet);
}

void GtkHtmlWindow::Navigate(const std::string& uri) {
  if (!view_) return;
  // Has to be set before the load starts: OnDecidePolicy compares against it and would refuse the
  // program's own page.
  requestedUri_ = uri;
  // Joins the folders of earlier pages, which are not dropped here, so their pages keep passing
  // IsTrustedPage.
  if (auto path = PathFromFileUri(uri)) trustedFolders_.insert(FolderPath(*path));
  InstallUserContent();
  loadFailed_ = false;
  failedUri_.clear();
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), uri.c_str());
}

std::string GtkHtmlWindow::CurrentUri() const {
  const char* uri = view_ ? webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view_)) : nullptr;
  return uri ? uri : "";
}

bool GtkHtmlWindow::IsTrustedPage(const std::string& uri) const {
  const auto path = PathFromFileUri(uri);
  // Tested on the decoded path, so an escaped "%2E%2E" is caught as well. "/opt/app/../x" would
  // pass the prefix test below although it lies outside "/opt/app/".
  if (!path || path->find("/../") != std::string::npos) return false;
  return std::any_of(trustedFolders_.begin(), trustedFolders_.end(), [&](const std::string& f) {
    // An empty folder is a prefix of every path and would let all local files through.
    return !f.empty() && StartsWith(*path, f.c_str());
  });
}

bool GtkHtmlWindow::HasElement(const std::string& id) const {
  return page_.HasElement(id);
}

const ElementState* GtkHtmlWindow::FindElement(const std::string& id) const {
  return page_.Find(id);
}

// The first write schedules a flush and later ones join it, so a run of changes costs one script.
// Reads through FindElement need not wait for that flush.
void GtkHtmlWindow::QueueWrite(PageWrite write) {
  if (!view_) return;
  page_.Write(write);  // the copy follows at once; the page's answer confirms it
  writes_.push_back(std::move(write));
  if (!flushSource_)
    flushSource_ = g_idle_add_full(G_PRIORITY_DEFAULT, Callbacks::OnFlush, this, nullptr);
}

void GtkHtmlWindow::FlushWrites() {
  // A direct call, such as from Show or EvaluateInPage, makes the scheduled flush needless.
  if (flushSource_) {
    g_source_remove(flushSource_);
    flushSource_ = 0;
  }
  if (writes_.empty() || !view_) return;
  // The batch is closed under a number that goes out with the script; writes queued after this
  // belong to the next batch.
  const std::string script = ApplyWritesScript(page_.CloseBatch(), writes_);
  writes_.clear();
  // An answer from a document that has since been replaced says nothing of this one.
  auto* call =
      new EvalCall{alive_, [this, document = page_.Document()](JSCValue* report) {
                     if (report && jsc_value_is_object(report) && document == page_.Document()) {
                       ApplyReport(report);
                     }
                   }};
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_), script.c_str(), -1, kBridgeWorld,
                                      nullptr, cancellable_, OnEvaluated, call);
}

void GtkHtmlWindow::SetElementProperty(const std::string& id, ElementProperty property,
                                       const std::string& text) {
  QueueWrite({OpName(property), id, text, {}});
}

void GtkHtmlWindow::SetElementStyle(const std::string& id, const std::string& cssProperty,
                                    const std::string& value) {
  QueueWrite({"style", id, value, cssProperty});
}

void GtkHtmlWindow::SetSelectDisabled(const std::string& id, bool disabled) {
  QueueWrite({"disabled", id, disabled ? "true" : "false", {}});
}

void GtkHtmlWindow::SetFirstStyleSheetHref(const std::string& href,
                                           std::function<void(bool)> done) {
  // Without a view the answer is false and comes inside this call. Otherwise done runs later, and
  // not at all if the window object is deleted first.
  if (!view_) {
    if (done) done(false);
    return;
  }
  FlushWrites();  // keep the order of writes
  const std::string script = StyleSheetHrefScript(href);
  auto* call =
      new EvalCall{alive_, [done = std::move(done)](JSCValue* taken) {
                     // A script error, which arrives as null, and an answer that is not a boolean
                     // both count as not taken.
                     if (done)
                       done(taken && jsc_value_is_boolean(taken) && jsc_value_to_boolean(taken));
                   }};
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_), script.c_str(), -1, kBridgeWorld,
                                      nullptr, cancellable_, OnEvaluated, call);
}

// Shared by the answers to FlushWrites and the bridge's own messages. Only ids in boundIds_ are
// looked up, so other entries the page sends are ignored, and a value of the wrong type is treated
// as missing.
void GtkHtmlWindow::ApplyReport(JSCValue* report) {
  reportSeen_ = true;
  PageReport fresh;
  JSCValue* values = Property(report, "values");
  if (values && jsc_value_is_object(values)) {
    for (const std::string& id : boundIds_) {
      JSCValue* entry = Property(values, id.c_str());
      if (entry && jsc_value_is_object(entry)) {
        ReportedElement& state = fresh.bound[id];
        state.isSelect = BooleanProperty(entry, "isSelect");
        state.lineInput = BooleanProperty(entry, "lineInput");
        state.value = StringProperty(entry, "value");
        state.innerText = StringProperty(entry, "text").value_or("");
        JSCValue* index = Property(entry, "index");
        if (state.isSelect && index && jsc_value_is_number(index)) {
          state.selectedIndex = jsc_value_to_int32(index);
        }
        if (index) g_object_unref(index);
        if (state.isSelect) state.options = StringArray(entry, "options");
      }
      if (entry) g_object_unref(entry);
    }
  }
  if (values) g_object_unref(values);
  fresh.ids = StringArray(report, "ids");
  JSCValue* applied = Property(report, "applied");
  if (applied && jsc_value_is_number(applied)) {
    const double batch = jsc_value_to_double(applied);
    // The number comes as a double, which is exact for whole numbers up to 2^53, about 9.007e15.
    // The limit stays below that, so the cast loses nothing, and NaN fails both comparisons.
    if (batch >= 0 && batch < 9.0e15) fresh.appliedBatch = static_cast<uint64_t>(batch);
  }
  if (applied) g_object_unref(applied);
  page_.ApplyReport(fresh);
}

// A load message can end the wait for a finished document, a change message only refreshes the
// copy, and a click also calls the program's handler.
void GtkHtmlWindow::HandleBridgeMessage(JSCValue* message) {
  // Only the program's own pages, and only messages of the bridge's shape.
  if (!message || !jsc_value_is_object(message) || !IsTrustedPage(CurrentUri())) return;
  const auto kind = StringProperty(message, "kind");
  if (!kind || (*kind != "load" && *kind != "click" && *kind != "change")) return;
  std::optional<std::string> element;
  if (*kind == "click") {
    element = StringProperty(message, "element");
    // A click on a name the program did not register drops the whole message, the values it
    // carries included.
    if (!element ||
        std::find(clickNames_.begin(), clickNames_.end(), *element) == clickNames_.end()) {
      return;
    }
  }
  // Comes before the events, so that a handler reads the values the page had when it sent the
  // message.
  ApplyReport(message);
  if (*kind == "load") {
    // Set only while a finished load is waiting. If the report comes first, reportSeen_ lets
    // OnLoadChanged deliver without a wait.
    if (completeFallback_) DeliverDocumentComplete();
    return;
  }
  if (*kind == "click") {
    const std::string href = StringProperty(message, "href").value_or("");
    // A copy, because the member alive_ goes with the window if the handler deletes it.
    auto alive = alive_;
    const bool cancelled = events_.OnPageClick(*element);
    // Handlers may close the window; the page's own action only runs when the
    // handler let it, and only for links to the web (the view never leaves
    // the program's pages).
    if (*alive && !cancelled && IsExternalLink(href)) OpenExternal(href);
  }
}

void GtkHtmlWindow::DeliverDocumentComplete() {
  if (completeFallback_) {
    g_source_remove(completeFallback_);
    completeFallback_ = 0;
  }
  if (!pendingComplete_) return;
  // Taken into a local and cleared before the event, since the handler may navigate again or
  // delete the window.
  const std::string uri = *pendingComplete_;
  pendingComplete_.reset();
  events_.OnDocumentLoaded(uri);  // last: it may delete this
}

int GtkHtmlWindow::ScaleFactor() const {
  return window_ ? std::max(1, gtk_widget_get_scale_factor(window_)) : 1;
}

double GtkHtmlWindow::DesktopScale() const {
  // GTK's resolution is the Xft DPI with GDK_DPI_SCALE applied; 96 is 100 %.
  // It is what WebKit scales the page's text and layout by.
  const double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
  // A scale factor of 2 at 120 dpi gives 2 * 120 / 96 = 2.5. GDK returns -1 when no resolution is
  // set, which counts as 100 %.
  return ScaleFactor() * (dpi > 0 ? dpi / 96.0 : 1.0);
}

int GtkHtmlWindow::ZoomPercent() const {
  // A copy, since this method is const and the window may have moved to a monitor of another scale
  // since zoom_ was set.
  PageZoom current = zoom_;
  current.SetDesktopScale(DesktopScale());
  return current.Percent();
}

void GtkHtmlWindow::SetZoomPercent(int percent) {
  if (!view_ || percent <= 0) return;
  zoom_.SetDesktopScale(DesktopScale());
  zoom_.SetPercent(percent);
  webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(view_), zoom_.ViewZoomLevel());
}

// Waits for the answer by turning the default main context itself, since WebKit delivers it there.
// Other events are handled in the meantime, so the caller must expect handlers and timers to run
// inside this call.
std::optional<std::string> GtkHtmlWindow::EvaluateInPage(const std::string& script, int timeoutMs) {
  if (!view_) return std::nullopt;
  FlushWrites();
  // Shared with the completion, which can arrive after a timeout has ended this call; references
  // to plain locals would dangle by then.
  auto result = std::make_shared<std::optional<std::string>>();
  auto finished = std::make_shared<bool>(false);
  auto* call = new EvalCall{alive_, [result, finished](JSCValue* value) {
                              if (value) {
                                char* text = jsc_value_to_string(value);
                                *result = text ? text : "";
                                g_free(text);
                              }
                              *finished = true;
                            }};
  // The null world name runs the script beside the page's own scripts, where their variables are
  // visible, unlike the bridge's calls in kBridgeWorld.
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_), script.c_str(), -1, nullptr, nullptr,
                                      cancellable_, OnEvaluated, call);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!*finished && std::chrono::steady_clock::now() < deadline) {
    // Does not block, because a blocking turn could sit past the deadline when no event comes; the
    // 1 ms sleep keeps the loop from using a whole core.
    g_main_context_iteration(nullptr, FALSE);
    if (!*finished) g_usleep(1000);
  }
  // Still nullopt after a timeout or a script error.
  return *result;
}

// --- Window ---

void GtkHtmlWindow::SetTitle(const std::string& title) {
  if (window_) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

std::string GtkHtmlWindow::Title() const {
  const char* title = window_ ? gtk_window_get_title(GTK_WINDOW(window_)) : nullptr;
  return title ? title : "";
}

void GtkHtmlWindow::Show() {
  if (!window_) return;
  FlushWrites();  // the page's last writes go out before the window appears
  gtk_widget_show(window_);
  gtk_window_present(GTK_WINDOW(window_));
}

void GtkHtmlWindow::Hide() {
  if (window_) gtk_widget_hide(window_);
}

bool GtkHtmlWindow::IsVisible() const {
  return window_ && gtk_widget_get_visible(window_);
}

void GtkHtmlWindow::Center() {
  if (!window_) return;
  // Under Wayland the compositor places every window and GTK cannot move one.
  // A window with an owner is transient for it (set when it was made), which
  // is how it asks to go over its owner there; asking GTK to centre would only
  // make it look for a pointer that a compositor without a seat lacks.
  if (!CanPlaceWindows(gtk_widget_get_display(window_))) return;
  // A hidden owner is no anchor, so the window then goes to the middle of the screen.
  const bool overOwner = owner_ && owner_->window_ && gtk_widget_get_visible(owner_->window_);
  gtk_window_set_position(GTK_WINDOW(window_),
                          overOwner ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  if (!gtk_widget_get_visible(window_)) return;  // placed when shown
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  GdkRectangle area;
  // The work area leaves out the desktop's panels. With x 0 and width 1920, a window 800 wide goes
  // to 560; one 2000 wide would go to -40 and is held at 0.
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  // A window larger than the work area (a high zoom) keeps its top left
  // corner, and with it the menu bar, on the screen.
  gtk_window_move(GTK_WINDOW(window_), std::max(area.x, area.x + (area.width - width) / 2),
                  std::max(area.y, area.y + (area.height - height) / 2));
}

int GtkHtmlWindow::MenuBarHeight() const {
  if (!menuBar_) return 0;
  int minimum = 0, natural = 0;
  gtk_widget_get_preferred_height(menuBar_, &minimum, &natural);
  return natural;
}

// Sizes cross the seam in screen pixels, the unit of the page's zoom; GTK
// measures in its own pixels, ScaleFactor() screen pixels each.
Size GtkHtmlWindow::ClientSize() const {
  // After ResizeWindow the last allocation is out of date until GTK lays the view out again, so
  // the requested size answers meanwhile. A width of 1 is what GTK reports before the first
  // layout.
  const Size own = !resizePending_ && allocated_.width > 1 ? allocated_ : requestedClient_;
  return {own.width * ScaleFactor(), own.height * ScaleFactor()};
}

Size GtkHtmlWindow::WindowSizeForClient(Size client) const {
  return {client.width, client.height + MenuBarLineHeight()};
}

int GtkHtmlWindow::MenuBarLineHeight() const {
  return MenuBarHeight() * ScaleFactor();
}

void GtkHtmlWindow::ResizeWindow(Size windowSize) {
  if (!window_ || !view_) return;
  // A dialog frame: the view asks for exactly the client area and the window
  // may grow no larger than menu bar and view. GTK adds what it draws around
  // them itself: nothing under X11, where the window manager frames the
  // window, but under Wayland a title bar and shadows of its own. Geometry
  // hints that fixed the size bound that whole surface, so on weston a
  // 400 x 346 request left a 348 x 257 window and a 348 x 231 view.
  const int scale = ScaleFactor();
  // Rounded up so that nothing is cut off: at scale 2, 801 screen pixels become (801 + 1) / 2 =
  // 401 of GTK's. The lower limit of 1 covers a zero or negative size.
  const Size size{std::max(1, (windowSize.width + scale - 1) / scale),
                  std::max(1, (windowSize.height + scale - 1) / scale)};
  // The menu bar's height comes off here, which undoes what WindowSizeForClient added.
  requestedClient_ = {size.width, std::max(1, size.height - MenuBarHeight())};
  resizePending_ = true;
  gtk_widget_set_size_request(view_, requestedClient_.width, requestedClient_.height);
  // Only a largest size: GTK takes the smallest from what the window holds,
  // decorations included, and keeps the largest no smaller than that.
  GdkGeometry geometry{};
  geometry.max_width = size.width;
  geometry.max_height = size.height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &geometry, GDK_HINT_MAX_SIZE);
  gtk_window_resize(GTK_WINDOW(window_), size.width, size.height);
}

void GtkHtmlWindow::SetMenuBar(const Menu* menu) {
  if (!box_) return;
  // An equal menu keeps the present widgets, so repeated calls neither rebuild the bar nor close a
  // menu that is open.
  if (menu && mirrored_ && *mirrored_ == *menu && menuBar_) return;
  if (!menu && !menuBar_) return;
  if (menuBar_) {
    gtk_widget_destroy(menuBar_);
    menuBar_ = nullptr;
    mirrored_.reset();
  }
  if (!menu) return;
  menuBar_ = BuildMenuBar(*menu, Callbacks::OnMenuActivate, this);
  gtk_box_pack_start(GTK_BOX(box_), menuBar_, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(box_), menuBar_, 0);
  gtk_widget_show_all(menuBar_);
  mirrored_ = *menu;
}

// Runs a nested main loop until EndModal or the end of the window, and gives -1 when the window
// goes without a code.
int GtkHtmlWindow::RunModal() {
  if (!window_) return -1;
  // EndModal came before the loop did. Without this the loop would start with nothing left to end
  // it. The code is used up, so the window can run again.
  if (endCode_) {
    const int code = *endCode_;
    endCode_.reset();
    return code;
  }
  // The flag and the loop are held in locals because the object may be deleted while the loop
  // runs; no member may be touched before the flag is checked.
  auto alive = alive_;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  modalLoop_ = loop;
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  if (!*alive) return -1;  // destroyed and deleted while running
  // Cleared so that a later EndModal does not quit a loop that has been released.
  modalLoop_ = nullptr;
  const int code = endCode_.value_or(-1);
  endCode_.reset();
  return code;
}

void GtkHtmlWindow::EndModal(int code) {
  // Stored even when no loop runs, for the next RunModal to find.
  endCode_ = code;
  if (modalLoop_) g_main_loop_quit(modalLoop_);
}

void GtkHtmlWindow::OpenExternal(const std::string& uri) {
  if (!IsExternalLink(uri)) return;
  // An opener set on the factory takes the desktop's place completely; GTK is not asked as well.
  if (factory_.externalOpener()) {
    factory_.externalOpener()(uri);
    return;
  }
  GError* error = nullptr;
  gtk_show_uri_on_window(window_ ? GTK_WINDOW(window_) : nullptr, uri.c_str(), GDK_CURRENT_TIME,
                         &error);
  if (error) g_error_free(error);  // no browser: nothing opens, as with a failed shell open
}

bool GtkHtmlWindow::CopyToClipboard(const std::string& utf8) {
  return SetClipboardText(utf8);
}

void GtkHtmlWindow::ChooseSaveFile(const SaveFileRequest& request,
                                   std::function<void(std::optional<std::string>)> chosen) {
  // One chooser at a time: a request made while another is open is dropped, and its callback does
  // not run.
  if (destroyed_ || !window_ || saveChooser_) return;
  saveChooser_ = std::make_unique<SaveChooser>(
      window_, request,
      [this, alive = alive_, chosen = std::move(chosen)](std::optional<std::string> path) {
        if (!*alive) return;
        // Gone after the answer, so that the answer may open the next one.
        std::unique_ptr<SaveChooser> answered = std::move(saveChooser_);
        chosen(std::move(path));
      });
}

void GtkHtmlWindow::SnapshotPage(std::function<void(PageSnapshot)> done) {
  // The callback is not called without a view, nor once the window object is gone, so a caller
  // must not wait for it unconditionally.
  if (destroyed_ || !view_) return;
  SnapshotView(view_, cancellable_, [alive = alive_, done = std::move(done)](PageSnapshot shot) {
    if (*alive) done(std::move(shot));
  });
}

// --- Any thread ---

void GtkHtmlWindow::Post(std::function<void()> task) {
  // A task for a closed window is dropped without notice, so a caller cannot count on it having
  // run.
  if (closed_) return;
  queue_.Post(std::move(task));
}

// timers_ has no lock and belongs to the window's thread, so a call from elsewhere is posted
// there. The delay then counts from when that task runs, not from this call.
void GtkHtmlWindow::SetTimer(uint32_t id, uint32_t elapseMs, std::function<void()> callback) {
  if (OnWindowThread()) {
    InstallTimer(id, elapseMs, std::move(callback));
    return;
  }
  Post([this, id, elapseMs, callback = std::move(callback)]() mutable {
    InstallTimer(id, elapseMs, std::move(callback));
  });
}

// From another thread the removal is only queued, so the timer may still fire after this returns.
void GtkHtmlWindow::KillTimer(uint32_t id) {
  if (OnWindowThread()) {
    RemoveTimer(id);
    return;
  }
  Post([this, id] { RemoveTimer(id); });
}

void GtkHtmlWindow::InstallTimer(uint32_t id, uint32_t elapseMs, std::function<void()> callback) {
  if (destroyed_) return;
  // Setting an id again replaces its timer: with 7 due in 100 ms, setting 7 to 500 ms leaves one
  // firing, after 500 ms.
  RemoveTimer(id);
  auto* data = new TimerData{this, id, std::move(callback)};
  timers_[id] = g_timeout_add_full(G_PRIORITY_DEFAULT, elapseMs, Callbacks::OnTimer, data,
                                   Callbacks::FreeTimer);
}

void GtkHtmlWindow::RemoveTimer(uint32_t id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  g_source_remove(it->second);
  timers_.erase(it);
}

// Returns when the box has been answered or the window is gone. The window's thread shows it
// directly, because waiting there for a posted task would block the very thread that has to run
// it.
void GtkHtmlWindow::ShowMessageBox(const std::string& text, const std::string& caption) {
  if (closed_) return;
  if (OnWindowThread()) {
    RunMessageBox(text, caption);
    return;
  }
  auto request = std::make_shared<MessageBoxRequest>();
  request->text = text;
  request->caption = caption;
  {
    std::lock_guard lock(boxMutex_);
    // Tested again under the lock that OnNativeDestroyed takes to release the waiters; a request
    // added after that release would wait for ever.
    if (closed_) return;
    boxRequests_.push_back(request);
  }
  queue_.Post([this, request, alive = alive_] {
    RunMessageBox(request->text, request->caption);
    // The window may have been deleted while the box was open, and boxRequests_ with it. The
    // request is held separately, so it can be finished either way.
    if (*alive) {
      std::lock_guard lock(boxMutex_);
      std::erase(boxRequests_, request);
    }
    request->Finish();
  });
  std::unique_lock lock(request->mutex);
  request->cv.wait(lock, [&] { return request->done; });
}

void GtkHtmlWindow::RunMessageBox(const std::string& text, const std::string& caption) {
  if (!window_) return;
  // The text goes in through "%s", so a percent sign in it is not read as a format.
  GtkWidget* box = gtk_message_dialog_new(
      GTK_WINDOW(window_), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
  // The box can be destroyed together with its parent while it runs; this reference keeps the
  // pointer valid for the calls after it.
  g_object_ref(box);
  RunMessageDialog(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  g_object_unref(box);
}

// --- Factory and start-up ---

std::unique_ptr<HtmlWindow> GtkHtmlWindowFactory::Create(HtmlWindowEvents& events,
                                                         HtmlWindow* owner) {
  // The cast gives null for an owner that is not a GtkHtmlWindow, and the new window then stands
  // on its own.
  return std::make_unique<GtkHtmlWindow>(*this, events, dynamic_cast<GtkHtmlWindow*>(owner));
}

bool InitGtk(int* argc, char*** argv) {
  IgnoreSeatlessDisplayAssertions();  // GTK fails them while it opens such a display
  // Unlike gtk_init, the checking form returns when no display opens instead of ending the
  // program.
  return gtk_init_check(argc, argv) != FALSE;
}

std::unique_ptr<HtmlWindowFactory> MakeHtmlWindowFactory() {
  return std::make_unique<GtkHtmlWindowFactory>();
}

}  // namespace vqx::platform::gtk
