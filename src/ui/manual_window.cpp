#include "ui/manual_window.h"

#include <atomic>
#include <memory>
#include <utility>

#include "platform/locale_id.h"
#include "ui/run_services.h"

namespace vqx::ui {
namespace {

// The dialog template of the manual window (a caption, a system menu, a frame).
constexpr uint32_t MANUAL_TEMPLATE_ID = 133;
constexpr uint32_t MANUAL_HTML_RESOURCE_ID = 105;

CManualDlg* openManual = nullptr;

enum Outcome : int { kRunning, kOpened, kFailed };

void Watch(CDHtmlDialogEx& owner, const std::string& path,
           const std::shared_ptr<std::atomic<int>>& outcome, uint32_t waitedMs) {
  const int now = outcome->load();
  if (now == kFailed) {
    CManualDlg::Show(owner, path);
    return;
  }
  if (now == kOpened || waitedMs >= MANUAL_OPEN_WATCH_MS) return;
  owner.StartTimer(MANUAL_OPEN_TIMER_ID, MANUAL_OPEN_POLL_MS, [&owner, path, outcome, waitedMs] {
    Watch(owner, path, outcome, waitedMs + MANUAL_OPEN_POLL_MS);
  });
}

}  // namespace

std::string ManualPathFor(const std::string& folder, uint32_t localeId) {
  return folder + (localeId == platform::LOCALE_ID_JAPANESE ? "manual-ja.html" : "manual-en.html");
}

void OpenManual(CDHtmlDialogEx& owner, const std::string& path) {
  // The opener reports on a thread of its own; the owner's timer looks at
  // the answer on the window's thread.
  auto outcome = std::make_shared<std::atomic<int>>(kRunning);
  const bool started =
      OpenDocument(path, [outcome](bool opened) { outcome->store(opened ? kOpened : kFailed); });
  if (!started) {
    CManualDlg::Show(owner, path);
    return;
  }
  Watch(owner, path, outcome, 0);
}

CManualDlg::CManualDlg(std::string path, CDHtmlDialogEx* owner)
    : CDHtmlDialogEx(MANUAL_TEMPLATE_ID, MANUAL_HTML_RESOURCE_ID, owner), path_(std::move(path)) {
  if (owner != nullptr) {
    currentLangPath = owner->currentLangPath;
    defaultLangPath = owner->defaultLangPath;
  }
  openManual = this;
}

CManualDlg::~CManualDlg() {
  if (openManual == this) openManual = nullptr;
}

CManualDlg* CManualDlg::Open() {
  return openManual;
}

void CManualDlg::Show(CDHtmlDialogEx& owner, const std::string& path) {
  if (openManual != nullptr) {
    openManual->ShowWindow(true);
    return;
  }
  auto* dlg = new CManualDlg(path, &owner);
  // A window that could not be made is never destroyed, so nothing else
  // would delete its object.
  if (!dlg->CreateModeless(MANUAL_TEMPLATE_ID, 0, &owner)) delete dlg;
}

bool CManualDlg::OnInitDialog() {
  CDHtmlDialogEx::OnInitDialog();
  SetWindowText(GetLangText(i18n::Text::kManualTitle));
  if (platform::HtmlWindow* native = Window()) native->SetPageScrolls(true);
  OpenPage(MANUAL_PAGE_WIDTH, MANUAL_PAGE_HEIGHT, path_);
  return true;
}

}  // namespace vqx::ui
