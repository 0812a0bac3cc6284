/*
 * Runs the About window from construction to its first showing. The constructor copies what it
 * needs from the owner, OnInitDialog sets the title and starts loading the page, and
 * OnDocumentComplete fills, sizes and finally shows the window once that page has loaded. A
 * file-wide pointer records the open window for OpenWindow.
 */
#include "ui/about_dlg.h"

#include "platform/locale_id.h"
#include "sysinfo/os_name.h"
#include "sysinfo/product.h"
#include "sysinfo/settings.h"
#include "ui/manual_window.h"
#include "ui/quarrim_dlg_app.h"

namespace vqx::ui {

namespace {

CAboutDlg* openWindow = nullptr;

}  // namespace

// Without an owner the language paths and the zoom keep the base class's values. The paths are
// copied, so the window does not follow the owner's later choice of language.
CAboutDlg::CAboutDlg(CDHtmlDialogEx* owner)
    : CDHtmlDialogEx(ABOUT_TEMPLATE_ID, ABOUT_HTML_RESOURCE_ID, owner) {
  openWindow = this;
  if (owner != nullptr) {
    currentLangPath = owner->currentLangPath;
    defaultLangPath = owner->defaultLangPath;
    // As stored: any number is a zoom in per cent, 0 automatic.
    zoomType = sysinfo::ReadSettingInt(owner->settingsPath, sysinfo::KEY_ZOOM_TYPE, 0);
  }
}

CAboutDlg::~CAboutDlg() {
  // Cleared only while it still points here, so the end of an older window does not erase the
  // record of a newer one.
  if (openWindow == this) openWindow = nullptr;
}

CAboutDlg* CAboutDlg::OpenWindow() {
  return openWindow;
}

bool CAboutDlg::OnInitDialog() {
  CDHtmlDialogEx::OnInitDialog();
  // The language of the main window now; a later change does not reach it.
  SetWindowText(GetLangText("ABOUT", "WindowTitle"));
  OpenPage(ABOUT_PAGE_WIDTH, ABOUT_PAGE_HEIGHT, CurrentApplicationPaths().aboutPagePath);
  return true;
}

void CAboutDlg::OnDocumentComplete(const std::string& url) {
  // Completion of any other document is ignored, so only the About page itself can fill and show
  // the window.
  if (!IsPageUrl(url)) return;
  pageShown = 1;
  FollowTheme(themeStyleSheetUri);
  // The four texts must be set before UpdateData(false) below, which sends them to the page
  // through DoDataExchange.
  versionText = sysinfo::PRODUCT_VERSION;
  editionText = sysinfo::BuildEditionText();
  releaseText = sysinfo::PRODUCT_RELEASE;
  noticeText = std::string("\u00a9 ") + sysinfo::COPYRIGHT_YEARS + " " + sysinfo::COPYRIGHT_HOLDER;
  SetElementProperty("VeskHollow", PROPERTY_INNER_TEXT, GetLangText(i18n::Text::kManualLink));
  ApplyZoom(zoomType);
  SetClientSize(ZoomedLength(ABOUT_PAGE_WIDTH, zoomFactor),
                ZoomedLength(ABOUT_PAGE_HEIGHT, zoomFactor), 0);
  UpdateData(false);
  // Centred after the size is set, so that the final size counts, and shown last, so that the
  // unfilled page is not seen.
  CenterWindow();
  ShowWindow(true);
}

int CAboutDlg::OnWebLinkClick(const std::string&) {
  // The owner keeps watching the opener after this window has closed.
  CDHtmlDialogEx& owner = parent() != nullptr ? *parent() : *this;
  OpenManual(owner,
             ManualPathFor(CurrentApplicationPaths().manualDir, platform::UserDefaultLocaleId()));
  return 1;
}

DHtmlEventMap CAboutDlg::GetDHtmlEventMap() {
  return {{"VeskHollow", [this](const std::string& e) { return OnWebLinkClick(e); }}};
}

// The names given here are the ids of elements in the page and must match them.
void CAboutDlg::DoDataExchange(DataExchange& dx) {
  CDHtmlDialogEx::DoDataExchange(dx);
  DDX_DHtml_ElementInnerText(dx, "Version", versionText);
  DDX_DHtml_ElementInnerText(dx, "Edition", editionText);
  DDX_DHtml_ElementInnerText(dx, "Release", releaseText);
  DDX_DHtml_ElementInnerText(dx, "Copyright", noticeText);
}

}  // namespace vqx::ui
