#pragma once
// platform::HtmlWindow on GTK 3 and WebKitGTK: a GtkWindow holding a menu bar
// above a WebKitWebView. Window-thread state lives here; the page's state is a
// copy that the injected bridge (page_script.h) keeps current.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/event_queue.h"
#include "platform/gtk/page_script.h"
#include "platform/html_window.h"
#include "platform/page_state.h"
#include "platform/page_zoom.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GCancellable GCancellable;
typedef struct _GMainLoop GMainLoop;
typedef struct _JSCValue JSCValue;

namespace vqx::platform::gtk {

class GtkHtmlWindowFactory;
class SaveChooser;

class GtkHtmlWindow : public HtmlWindow {
 public:
  GtkHtmlWindow(GtkHtmlWindowFactory& factory, HtmlWindowEvents& events, GtkHtmlWindow* owner);
  ~GtkHtmlWindow() override;

  // Page
  void SetPageBindings(std::vector<std::string> boundIds,
                       std::vector<std::string> clickNames) override;
  void Navigate(const std::string& uri) override;
  std::string CurrentUri() const override;
  bool HasElement(const std::string& id) const override;
  const ElementState* FindElement(const std::string& id) const override;
  void SetElementProperty(const std::string& id, ElementProperty property,
                          const std::string& text) override;
  void SetElementStyle(const std::string& id, const std::string& cssProperty,
                       const std::string& value) override;
  void SetSelectDisabled(const std::string& id, bool disabled) override;
  void SetFirstStyleSheetHref(const std::string& href, std::function<void(bool)> done) override;
  int ZoomPercent() const override;
  void SetZoomPercent(int percent) override;

  // Window
  void SetTitle(const std::string& title) override;
  std::string Title() const override;
  void Show() override;
  void Hide() override;
  bool IsVisible() const override;
  void Center() override;
  Size ClientSize() const override;
  Size WindowSizeForClient(Size client) const override;
  int MenuBarLineHeight() const override;
  void ResizeWindow(Size windowSize) override;
  void SetMenuBar(const Menu* menu) override;
  int RunModal() override;
  void EndModal(int code) override;
  void Destroy() override;
  void OpenExternal(const std::string& uri) override;
  bool CopyToClipboard(const std::string& utf8) override;
  void ChooseSaveFile(const SaveFileRequest& request,
                      std::function<void(std::optional<std::string>)> chosen) override;
  void SnapshotPage(std::function<void(PageSnapshot)> done) override;
  void SetPageScrolls(bool scrolls) override { pageScrolls_ = scrolls; }

  // Any thread
  void Post(std::function<void()> task) override;
  void SetTimer(uint32_t id, uint32_t elapseMs, std::function<void()> callback) override;
  void KillTimer(uint32_t id) override;
  void ShowMessageBox(const std::string& text, const std::string& caption) override;

  // For tests: the native widgets, and a script run in the page's own world
  // whose result (as a string) is awaited, running the main loop meanwhile.
  GtkWidget* NativeWindow() const { return window_; }
  GtkWidget* NativeView() const { return view_; }
  GtkWidget* NativeMenuBar() const { return menuBar_; }
  std::optional<std::string> EvaluateInPage(const std::string& script, int timeoutMs);

 private:
  struct MessageBoxRequest;
  struct Callbacks;  // the C signal handlers
  friend struct Callbacks;

  bool OnWindowThread() const { return std::this_thread::get_id() == windowThread_; }
  void FlushWrites();
  void QueueWrite(PageWrite write);
  void ApplyReport(JSCValue* report);
  void HandleBridgeMessage(JSCValue* message);
  bool IsTrustedPage(const std::string& uri) const;
  void DeliverDocumentComplete();
  void RunMessageBox(const std::string& text, const std::string& caption);
  void InstallTimer(uint32_t id, uint32_t elapseMs, std::function<void()> callback);
  void RemoveTimer(uint32_t id);
  void InstallUserContent();
  void OnNativeDestroyed();
  int MenuBarHeight() const;
  // Screen pixels per GTK pixel of this window (the monitor's scale factor).
  int ScaleFactor() const;
  // The monitor's scale factor times the desktop's text scaling.
  double DesktopScale() const;

  GtkHtmlWindowFactory& factory_;
  HtmlWindowEvents& events_;
  GtkHtmlWindow* owner_;
  std::thread::id windowThread_;
  GtkWidget* window_ = nullptr;
  GtkWidget* box_ = nullptr;
  GtkWidget* menuBar_ = nullptr;
  GtkWidget* view_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  GMainLoop* modalLoop_ = nullptr;
  std::optional<int> endCode_;
  bool destroyed_ = false;
  bool deleting_ = false;  // the object goes without its dialog hearing of it
  std::atomic<bool> closed_{false};
  // False once the object is deleted; read by callbacks that may outlive it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  // Page state.
  std::vector<std::string> boundIds_;
  std::vector<std::string> clickNames_;
  std::set<std::string> trustedFolders_;  // "file:///.../" of the pages the program opened
  std::string requestedUri_;              // the navigation the program asked for
  PageState page_;
  bool reportSeen_ = false;  // the bridge reported for the current document
  bool loadFailed_ = false;
  std::string failedUri_;
  std::optional<std::string> pendingComplete_;
  unsigned completeFallback_ = 0;  // GLib source id
  std::vector<PageWrite> writes_;
  unsigned flushSource_ = 0;
  std::optional<Menu> mirrored_;
  Size requestedClient_{0, 0};
  Size allocated_{0, 0};
  bool resizePending_ = false;
  bool pageScrolls_ = false;
  PageZoom zoom_;
  std::unique_ptr<SaveChooser> saveChooser_;  // while the user chooses where to save

  // Posted tasks and timers.
  EventQueue queue_;
  unsigned queueSource_ = 0;
  std::map<uint32_t, unsigned> timers_;  // id -> GLib source id
  std::mutex boxMutex_;
  std::vector<std::shared_ptr<MessageBoxRequest>> boxRequests_;
};

class GtkHtmlWindowFactory : public HtmlWindowFactory {
 public:
  std::unique_ptr<HtmlWindow> Create(HtmlWindowEvents& events, HtmlWindow* owner) override;
  // Replaces the desktop's opener of web links (tests record them instead).
  void SetExternalOpener(std::function<void(const std::string&)> opener) {
    externalOpener_ = std::move(opener);
  }
  const std::function<void(const std::string&)>& externalOpener() const { return externalOpener_; }

 private:
  std::function<void(const std::string&)> externalOpener_;
};

}  // namespace vqx::platform::gtk
