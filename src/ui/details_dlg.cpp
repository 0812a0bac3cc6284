#include "ui/details_dlg.h"

#include "i18n/theme_listing.h"
#include "platform/file_uri.h"
#include "sysinfo/settings.h"
#include "ui/quarrim_dlg.h"
#include "ui/quarrim_dlg_app.h"

namespace vqx::ui {
namespace {

CDetailsDlg* openWindow = nullptr;

constexpr const char* SECTION = "Details";

// The page beside the main page.
std::string DetailsPagePath() {
  const std::string& main = CurrentApplicationPaths().mainPagePath;
  const std::size_t slash = main.rfind('/');
  return (slash == std::string::npos ? std::string() : main.substr(0, slash + 1)) + "Details.html";
}

}  // namespace

DetailsTexts LoadDetailsTexts(const CDHtmlDialogEx& window) {
  DetailsTexts texts;
  const auto take = [&](const char* key, std::string& text) {
    std::string found = window.GetLangText(SECTION, key);
    if (!found.empty()) text = std::move(found);
  };
  take("NO_RUN", texts.noRun);
  take("TIME_AXIS", texts.timeAxis);
  take("SPEED_AXIS", texts.speedAxis);
  take("READ", texts.read);
  take("WRITE", texts.write);
  take("WARM_UP", texts.warmUp);
  take("LATENCY", texts.latency);
  take("RESULT", texts.result);
  take("MEAN", texts.mean);
  return texts;
}

CDetailsDlg::CDetailsDlg(CDHtmlMainDialog* owner)
    : CDHtmlDialogEx(DETAILS_TEMPLATE_ID, DETAILS_HTML_RESOURCE_ID, owner) {
  currentLangPath = owner->currentLangPath;
  defaultLangPath = owner->defaultLangPath;
  settingsPath = owner->settingsPath;
  zoomType = owner->zoomType;
  pagePath = DetailsPagePath();
  styleSheetUri =
      platform::FileUriFromPath(i18n::ThemeStyleSheetPath(owner->themeFolder, owner->currentTheme));
  openWindow = this;
}

CDetailsDlg::~CDetailsDlg() {
  if (openWindow == this) openWindow = nullptr;
}

CDetailsDlg* CDetailsDlg::OpenWindow() {
  return openWindow;
}

bool CDetailsDlg::OnInitDialog() {
  CDHtmlDialogEx::OnInitDialog();
  const std::string title = GetLangText(SECTION, "WindowTitle");
  SetWindowText(title.empty() ? "Details" : title);
  OpenPage(DETAILS_PAGE_WIDTH, DETAILS_PAGE_HEIGHT, pagePath);
  return true;
}

void CDetailsDlg::OnDocumentComplete(const std::string& url) {
  if (!IsPageUrl(url)) return;
  pageShown = 1;
  SetFirstStyleSheetHref(styleSheetUri, nullptr);
  ApplyZoom(zoomType);
  SetClientSize(ZoomedLength(DETAILS_PAGE_WIDTH, zoomFactor),
                ZoomedLength(DETAILS_PAGE_HEIGHT, zoomFactor), 0);
  ShowLastRun();
  CenterWindow();
  ShowWindow(true);
}

void CDetailsDlg::ShowLastRun() {
  SetElementHtml("Content", DetailsContentHtml(bench::LastRunDetails(), LoadDetailsTexts(*this)));
}

void CQuarrimDlg::OnDetails() {
  // One window at a time: the menu item is greyed while it is open.
  if (CDetailsDlg::OpenWindow() != nullptr) return;
  auto* details = new CDetailsDlg(this);
  if (!details->CreateModeless(DETAILS_TEMPLATE_ID, ID_EDIT_DETAILS, this)) {
    // No window was made, so nothing will delete it or give the item back.
    delete details;
    if (Menu* menu = GetMenu()) menu->EnableByCommand(ID_EDIT_DETAILS, true);
    SetMenu(GetMenu());
  }
}

}  // namespace vqx::ui
