/*
 * Opens the details window from the main window's menu command and fills it once its page has
 * loaded. OnDetails builds the dialog, hands it the last run and its settings, and then creates
 * the window; OnInitDialog starts loading the page, and OnDocumentComplete styles, sizes, fills
 * and shows it. The file-level pointer openWindow is kept by the constructor and destructor, and
 * OnDetails checks it before building another dialog.
 */
#include "ui/details_dlg.h"

#include "sysinfo/settings.h"
#include "ui/device_words.h"
#include "ui/quarrim_dlg.h"
#include "ui/quarrim_dlg_app.h"

namespace vqx::ui {
namespace {

// Not an owner: it only records which dialog exists, so it must never be used to delete one.
CDetailsDlg* openWindow = nullptr;

// The page beside the main page.
std::string DetailsPagePath() {
  const std::string& main = CurrentApplicationPaths().mainPagePath;
  // Keeps the slash: "res/dialog/Main.html" gives "res/dialog/Details.html". A path without a
  // slash gives plain "Details.html".
  const std::size_t slash = main.rfind('/');
  return (slash == std::string::npos ? std::string() : main.substr(0, slash + 1)) + "Details.html";
}

}  // namespace

DetailsTexts LoadDetailsTexts(const CDHtmlDialogEx& window) {
  using i18n::Text;
  const auto text = [&](Text id) { return window.GetLangText(id); };
  DetailsTexts texts;
  texts.noRun = text(Text::kNoRun);
  texts.timeAxis = text(Text::kTimeAxis);
  texts.speedAxis = text(Text::kSpeedAxis);
  texts.read = text(Text::kRead);
  texts.write = text(Text::kWrite);
  texts.warmUp = text(Text::kWarmUp);
  texts.latency = text(Text::kLatency);
  texts.result = text(Text::kResult);
  texts.min = text(Text::kMin);
  texts.max = text(Text::kMax);
  texts.mean = text(Text::kMean);
  // Position matters here: the plots and the latency table look a name up by the test's index, so
  // a swapped entry would label one test's figures with another's name.
  texts.tests = {"", text(Text::kTestSequential), text(Text::kTestRandom512KB),
                 text(Text::kTestRandom4KB), text(Text::kTestRandom4KB32QD)};
  texts.testSize = text(Text::kSettingTestSize);
  texts.passes = text(Text::kSettingPasses);
  texts.passLength = text(Text::kSettingPassLength);
  texts.testData = text(Text::kSettingTestData);
  texts.random = text(Text::kSettingRandom);
  texts.ioMode = text(Text::kSettingIoMode);
  texts.cached = text(Text::kSettingCached);
  texts.direct = text(Text::kSettingDirect);
  texts.drive = text(Text::kSettingDrive);
  texts.started = text(Text::kSettingStarted);
  texts.device = text(Text::kSettingDevice);
  texts.deviceWords = DeviceWordsOf(window);
  return texts;
}

CDetailsDlg::CDetailsDlg(CDHtmlMainDialog* owner)
    : CDHtmlDialogEx(DETAILS_TEMPLATE_ID, DETAILS_HTML_RESOURCE_ID, owner) {
  currentLangPath = owner->currentLangPath;
  defaultLangPath = owner->defaultLangPath;
  settingsPath = owner->settingsPath;
  zoomType = owner->zoomType;
  pagePath = DetailsPagePath();
  themeStyleSheetUri = owner->ThemeStyleSheetUri();
  // Registered before any window exists, so a dialog whose creation fails must be deleted to clear
  // this again.
  openWindow = this;
}

CDetailsDlg::~CDetailsDlg() {
  // The check keeps a newer dialog registered if an older one is destroyed after it.
  if (openWindow == this) openWindow = nullptr;
}

CDetailsDlg* CDetailsDlg::OpenWindow() {
  return openWindow;
}

bool CDetailsDlg::OnInitDialog() {
  CDHtmlDialogEx::OnInitDialog();
  SetWindowText(GetLangText(i18n::Text::kDetailsTitle));
  OpenPage(DETAILS_PAGE_WIDTH, DETAILS_PAGE_HEIGHT, pagePath);
  return true;
}

void CDetailsDlg::OnDocumentComplete(const std::string& url) {
  if (!IsPageUrl(url)) return;
  pageShown = 1;
  FollowTheme(themeStyleSheetUri);
  ApplyZoom(zoomType);
  SetClientSize(ZoomedLength(DETAILS_PAGE_WIDTH, zoomFactor),
                ZoomedLength(DETAILS_PAGE_HEIGHT, zoomFactor), 0);
  ShowLastRun();
  // Centring depends on the final size, so it follows SetClientSize.
  CenterWindow();
  ShowWindow(true);
}

void CDetailsDlg::ShowLastRun() {
  SetElementHtml("Content", DetailsContentHtml(lastSettings, lastRun, LoadDetailsTexts(*this)));
}

void CQuarrimDlg::OnDetails() {
  // One window at a time: the menu item is greyed while it is open.
  if (CDetailsDlg::OpenWindow() != nullptr) return;
  auto* details = new CDetailsDlg(this);
  // Set before CreateModeless because the page's load handler reads both. They are value members,
  // so the dialog holds its own copies.
  details->lastRun = lastRunDetails;
  details->lastSettings = lastRunSettings;
  if (!details->CreateModeless(DETAILS_TEMPLATE_ID, ID_EDIT_DETAILS, this)) {
    // No window was made, so nothing will delete it or give the item back.
    delete details;
    if (Menu* menu = GetMenu()) menu->EnableByCommand(ID_EDIT_DETAILS, true);
    SetMenu(GetMenu());
  }
}

}  // namespace vqx::ui
