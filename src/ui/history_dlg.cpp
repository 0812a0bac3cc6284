#include "ui/history_dlg.h"

#include <cstdlib>

#include "platform/atomic_save.h"
#include "ui/drive_select_html.h"
#include "ui/history_csv.h"
#include "ui/quarrim_dlg.h"
#include "ui/quarrim_dlg_app.h"

namespace vqx::ui {
namespace {

CHistoryDlg* openWindow = nullptr;

// The page beside the main page.
std::string HistoryPagePath() {
  const std::string& main = CurrentApplicationPaths().mainPagePath;
  const std::size_t slash = main.rfind('/');
  return (slash == std::string::npos ? std::string() : main.substr(0, slash + 1)) + "History.html";
}

std::optional<int64_t> IdOf(const std::string& value) {
  char* end = nullptr;
  const long long id = std::strtoll(value.c_str(), &end, 10);
  if (value.empty() || end == nullptr || *end != 0 || id <= 0) return std::nullopt;
  return id;
}

bool Listed(const std::vector<HistoryRow>& rows, int64_t id) {
  for (const HistoryRow& row : rows) {
    if (row.id == id) return true;
  }
  return false;
}

// The language's text, then "reason: path" on a line of its own, as the
// program's other failures read.
std::string FailureText(const std::string& text, const platform::Status& status,
                        const std::string& path) {
  return text + "\n" + status.error().message() + (path.empty() ? "" : ": " + path);
}

}  // namespace

HistoryTexts LoadHistoryTexts(const CDHtmlDialogEx& window) {
  using i18n::Text;
  const auto text = [&](Text id) { return window.GetLangText(id); };
  HistoryTexts texts;
  texts.empty = text(Text::kHistoryEmpty);
  texts.unreadable = text(Text::kHistoryUnreadable);
  texts.date = text(Text::kHistoryDate);
  texts.drive = text(Text::kHistoryDrive);
  texts.mode = text(Text::kHistoryMode);
  texts.size = text(Text::kHistorySize);
  texts.stopped = text(Text::kHistoryStopped);
  texts.change = text(Text::kHistoryChange);
  texts.oneRun = text(Text::kHistoryOneRun);
  texts.result = text(Text::kResult);
  texts.read = text(Text::kRead);
  texts.write = text(Text::kWrite);
  texts.unit = text(Text::kSpeedUnit);
  texts.tests = {"", text(Text::kTestSequential), text(Text::kTestRandom512KB),
                 text(Text::kTestRandom4KB), text(Text::kTestRandom4KB32QD)};
  return texts;
}

CHistoryDlg::CHistoryDlg(CDHtmlMainDialog* owner)
    : CDHtmlDialogEx(HISTORY_TEMPLATE_ID, HISTORY_HTML_RESOURCE_ID, owner) {
  currentLangPath = owner->currentLangPath;
  defaultLangPath = owner->defaultLangPath;
  settingsPath = owner->settingsPath;
  zoomType = owner->zoomType;
  pagePath = HistoryPagePath();
  themeStyleSheetUri = owner->ThemeStyleSheetUri();
  openWindow = this;
}

CHistoryDlg::~CHistoryDlg() {
  if (openWindow == this) openWindow = nullptr;
}

CHistoryDlg* CHistoryDlg::OpenWindow() {
  return openWindow;
}

bool CHistoryDlg::OnInitDialog() {
  CDHtmlDialogEx::OnInitDialog();
  SetWindowText(GetLangText(i18n::Text::kHistoryTitle));
  OpenPage(HISTORY_PAGE_WIDTH, HISTORY_PAGE_HEIGHT, pagePath);
  return true;
}

void CHistoryDlg::OnDocumentComplete(const std::string& url) {
  if (!IsPageUrl(url)) return;
  pageShown = 1;
  FollowTheme(themeStyleSheetUri);
  ApplyZoom(zoomType);
  SetClientSize(ZoomedLength(HISTORY_PAGE_WIDTH, zoomFactor),
                ZoomedLength(HISTORY_PAGE_HEIGHT, zoomFactor), 0);
  texts_ = LoadHistoryTexts(*this);
  using i18n::Text;
  SetElementProperty("CompareLabel", PROPERTY_INNER_TEXT, GetLangText(Text::kHistoryCompare));
  SetElementProperty("AgainstLabel", PROPERTY_INNER_TEXT, GetLangText(Text::kHistoryAgainst));
  SetElementProperty("Compare", PROPERTY_INNER_TEXT, GetLangText(Text::kHistoryCompare));
  SetElementProperty("Delete", PROPERTY_INNER_TEXT, GetLangText(Text::kHistoryDelete));
  SetElementProperty("DeleteYes", PROPERTY_INNER_TEXT, GetLangText(Text::kHistoryDelete));
  SetElementProperty("DeleteNo", PROPERTY_INNER_TEXT, GetLangText(Text::kHistoryKeep));
  SetElementProperty("Export", PROPERTY_INNER_TEXT, GetLangText(Text::kHistoryExport));
  ShowHistory(true);
  CenterWindow();
  ShowWindow(true);
}

DHtmlEventMap CHistoryDlg::GetDHtmlEventMap() {
  return {
      {"Compare", [this](const std::string& e) { return OnCompareClick(e); }},
      {"Delete", [this](const std::string& e) { return OnDeleteClick(e); }},
      {"DeleteYes", [this](const std::string& e) { return OnDeleteYesClick(e); }},
      {"DeleteNo", [this](const std::string& e) { return OnDeleteNoClick(e); }},
      {"Export", [this](const std::string& e) { return OnExportClick(e); }},
  };
}

void CHistoryDlg::DoDataExchange(DataExchange& dx) {
  CDHtmlDialogEx::DoDataExchange(dx);
  DDX_DHtml_SelectValue(dx, "First", firstRun);
  DDX_DHtml_SelectValue(dx, "Second", secondRun);
}

void CHistoryDlg::ShowPart(const char* id, bool shown) {
  SetElementProperty(id, PROPERTY_CLASS_NAME, shown ? "" : "hidden");
}

void CHistoryDlg::ShowStatus(const std::string& text) {
  SetElementProperty("Status", PROPERTY_INNER_TEXT, text);
}

void CHistoryDlg::ShowHistory(bool defaultPair) {
  pendingDelete_.reset();
  ShowPart("Confirm", false);
  HistoryAccess* history = HistoryOfWindow();
  if (history == nullptr) {
    listing_ = {};
    listing_.status = platform::Status::FromErrno(ENOENT);
  } else {
    listing_ = history->List();
  }
  if (!listing_.status) {
    SetElementHtml("Runs", "<p id=\"Unreadable\" class=\"note failure\">" +
                               HtmlEscape(texts_.unreadable) + "<br>" +
                               HtmlEscape(listing_.status.error().message() +
                                          (listing_.path.empty() ? "" : ": " + listing_.path)) +
                               "</p>");
  } else {
    SetElementHtml("Runs", HistoryRunsHtml(listing_.rows, texts_));
  }
  const bool any = listing_.status && !listing_.rows.empty();
  for (const char* part : {"Pair", "Comparison", "Actions"}) ShowPart(part, any);
  if (!any) {
    SetElementHtml("Comparison", "");
    return;
  }
  const std::string options = HistoryOptionsHtml(listing_.rows);
  SetElementHtml("First", options);
  SetElementHtml("Second", options);

  const std::optional<int64_t> first = IdOf(firstRun);
  const std::optional<int64_t> second = IdOf(secondRun);
  if (!defaultPair && first && second && Listed(listing_.rows, *first) &&
      Listed(listing_.rows, *second)) {
    pair_ = history->Compare(*first, *second);
  } else {
    pair_ = DefaultPair(*history, listing_.rows).value_or(HistoryPair{});
  }
  firstRun = std::to_string(pair_.first);
  // A newest run without an earlier one is compared with nothing yet.
  secondRun = std::to_string(pair_.second != 0 ? pair_.second : pair_.first);
  UpdateData(false);
  ShowComparison();
}

void CHistoryDlg::ShowComparison() {
  SetElementHtml("Comparison", HistoryComparisonHtml(listing_.rows, pair_, texts_));
}

int CHistoryDlg::OnCompareClick(const std::string&) {
  UpdateData(true);
  HistoryAccess* history = HistoryOfWindow();
  const std::optional<int64_t> first = IdOf(firstRun);
  const std::optional<int64_t> second = IdOf(secondRun);
  if (history == nullptr || !first || !second) return 1;
  pair_ = history->Compare(*first, *second);
  ShowComparison();
  return 1;
}

int CHistoryDlg::OnDeleteClick(const std::string&) {
  UpdateData(true);
  const std::optional<int64_t> id = IdOf(firstRun);
  if (!id) return 1;
  std::string label;
  for (const HistoryRow& row : listing_.rows) {
    if (row.id == *id) label = "#" + std::to_string(row.id) + " " + row.date + " " + row.drive;
  }
  if (label.empty()) return 1;
  pendingDelete_ = *id;
  SetElementProperty("ConfirmText", PROPERTY_INNER_TEXT,
                     i18n::FillIn(GetLangText(i18n::Text::kHistoryDeleteAsk), {label}));
  ShowPart("Confirm", true);
  ShowStatus("");
  return 1;
}

int CHistoryDlg::OnDeleteYesClick(const std::string&) {
  HistoryAccess* history = HistoryOfWindow();
  if (!pendingDelete_ || history == nullptr) return 1;
  const int64_t id = *pendingDelete_;
  pendingDelete_.reset();
  ShowPart("Confirm", false);
  if (const platform::Status deleted = history->Delete(id); !deleted) {
    MessageBoxOk(FailureText(GetLangText(i18n::Text::kHistoryDeleteFailed), deleted, listing_.path),
                 GetLangText(i18n::Text::kHistoryTitle));
  }
  ShowHistory(false);
  return 1;
}

int CHistoryDlg::OnDeleteNoClick(const std::string&) {
  pendingDelete_.reset();
  ShowPart("Confirm", false);
  return 1;
}

int CHistoryDlg::OnExportClick(const std::string&) {
  if (Window() == nullptr) return 1;
  using i18n::Text;
  const std::string path = Window()->AskSavePath(
      {GetLangText(Text::kHistoryExportTitle), GetLangText(Text::kHistorySave),
       GetLangText(Text::kHistoryCancel)},
      HISTORY_CSV_NAME);
  if (path.empty()) return 1;
  // What the window shows is what goes into the file.
  if (const platform::Status saved = platform::SaveFileAtomically(path, HistoryCsv(listing_.rows));
      !saved) {
    ShowStatus("");
    MessageBoxOk(FailureText(GetLangText(Text::kHistoryExportFailed), saved, path),
                 GetLangText(Text::kHistoryTitle));
    return 1;
  }
  ShowStatus(i18n::FillIn(GetLangText(Text::kHistoryExported), {path}));
  return 1;
}

void CQuarrimDlg::OnHistory() {
  // One window at a time: the menu item is greyed while it is open.
  if (CHistoryDlg::OpenWindow() != nullptr) return;
  auto* history = new CHistoryDlg(this);
  if (!history->CreateModeless(HISTORY_TEMPLATE_ID, ID_EDIT_HISTORY, this)) {
    // No window was made, so nothing will delete it or give the item back.
    delete history;
    if (Menu* menu = GetMenu()) menu->EnableByCommand(ID_EDIT_HISTORY, true);
    SetMenu(GetMenu());
  }
}

}  // namespace vqx::ui
