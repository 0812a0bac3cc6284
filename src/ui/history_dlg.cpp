/*
 * Runs the history window from opening to export. Once the page has loaded, the dialog takes its
 * texts, reads the stored runs into records_ and derives rows_ from them for display. ShowHistory
 * is the one place that fills these two together with store_ and path_; it then settles the
 * compared pair, and the click handlers work on that state. Deleting takes two clicks, with the
 * run's id kept in pendingDelete_ between them, and ends in a fresh read. The main dialog's menu
 * handler at the end creates the window.
 */
#include "ui/history_dlg.h"

#include "bench/run_texts.h"
#include "history/comparison.h"
#include "history/run_storing.h"
#include "platform/whole_file.h"
#include "ui/drive_select_html.h"
#include "ui/history_csv.h"
#include "ui/history_rows.h"
#include "ui/history_services.h"
#include "ui/quarrim_dlg.h"
#include "ui/quarrim_dlg_app.h"

namespace vqx::ui {
namespace {

// Set by the constructor and cleared by the destructor, so it also covers the time before the
// window itself exists.
CHistoryDlg* openWindow = nullptr;

// The page beside the main page.
std::string HistoryPagePath() {
  const std::string& main = CurrentApplicationPaths().mainPagePath;
  // Keeps the slash: "res/dialog/Main.html" gives "res/dialog/History.html", and a path without
  // any slash gives just "History.html".
  const std::size_t slash = main.rfind('/');
  return (slash == std::string::npos ? std::string() : main.substr(0, slash + 1)) + "History.html";
}

// "reason: path", as the program's other failures name their cause; the
// history's own causes (not a history file, a newer one, locked) in the
// user's language.
std::string CauseText(const std::error_code& error, const std::string& path,
                      const bench::RunTexts& texts) {
  return history::HistoryReason(error, texts) + (path.empty() ? "" : ": " + ShownHistoryPlace(path));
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
  texts.cached = text(Text::kSettingCached);
  texts.direct = text(Text::kSettingDirect);
  // The position counts here: ResultName and HistoryRunsHtml index this array with the index of
  // bench::BENCH_TESTS, so both must keep the same order. The first entry is empty because All has
  // no results of its own.
  texts.tests = {"", text(Text::kTestSequential), text(Text::kTestRandom512KB),
                 text(Text::kTestRandom4KB), text(Text::kTestRandom4KB32QD)};
  return texts;
}

// Copies the owner's language, zoom and theme before the window is created, since OnInitDialog
// already needs the language paths and pagePath.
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
  // Clears the pointer only if it still names this dialog, so that destroying one never
  // unregisters another.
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

// Fills the page in a fixed order: both sets of texts are loaded before ShowHistory, which puts
// them into the rows and the failure note, and the window is shown last, when its content is in
// place.
void CHistoryDlg::OnDocumentComplete(const std::string& url) {
  if (!IsPageUrl(url)) return;
  pageShown = 1;
  FollowTheme(themeStyleSheetUri);
  ApplyZoom(zoomType);
  SetClientSize(ZoomedLength(HISTORY_PAGE_WIDTH, zoomFactor),
                ZoomedLength(HISTORY_PAGE_HEIGHT, zoomFactor), 0);
  texts_ = LoadHistoryTexts(*this);
  runTexts_ = bench::LoadRunTexts(currentLangPath, defaultLangPath);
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

// Ties the two selects to firstRun and secondRun. The click handlers call UpdateData(true) to read
// the user's choice before they use the ids, and ShowHistory calls UpdateData(false) to put its
// own choice into the page.
void CHistoryDlg::DoDataExchange(DataExchange& dx) {
  CDHtmlDialogEx::DoDataExchange(dx);
  DDX_DHtml_SelectValue(dx, "First", firstRun);
  DDX_DHtml_SelectValue(dx, "Second", secondRun);
}

void CHistoryDlg::ShowPart(const char* id, bool shown) {
  // Replaces the element's whole class attribute, so an element shown or hidden this way cannot
  // carry another class.
  SetElementProperty(id, PROPERTY_CLASS_NAME, shown ? "" : "hidden");
}

void CHistoryDlg::ShowStatus(const std::string& text) {
  SetElementProperty("Status", PROPERTY_INNER_TEXT, text);
}

// The pointer leads into records_ and is good only until ShowHistory clears that vector; keep the
// id, not the pointer, for anything that outlasts a read.
const history::RunRecord* CHistoryDlg::Record(const std::string& id) const {
  for (const history::RunRecord& run : records_) {
    if (run.id == id) return &run;
  }
  return nullptr;
}

// Drops a pending delete question first, because the run it asked about may not be in the new
// list. Then it reads the runs, draws the table, and settles which pair is compared.
void CHistoryDlg::ShowHistory(bool defaultPair) {
  pendingDelete_.reset();
  ShowPart("Confirm", false);
  records_.clear();
  rows_.clear();
  // The earlier store is released before the file is opened again, and on a failed read store_
  // stays null.
  store_.reset();
  path_ = WindowHistoryPath(settingsPath);
  std::error_code error;
  if (OpenedHistory opened = OpenWindowHistory(path_)) {
    store_ = std::move(*opened);
    // Opening and listing can fail separately; either way the cause ends up in error and is shown
    // in place of the table.
    if (auto listed = store_->List({})) {
      records_ = std::move(*listed);
    } else {
      error = listed.error();
    }
  } else {
    error = opened.error();
  }
  if (error) {
    // A store that opened but could not be listed is dropped too, which makes OnDeleteYesClick do
    // nothing.
    store_.reset();
    SetElementHtml("Runs", "<p id=\"Unreadable\" class=\"note failure\">" +
                               HtmlEscape(texts_.unreadable) + "<br>" +
                               HtmlEscape(CauseText(error, path_, runTexts_)) + "</p>");
  } else {
    for (const history::RunRecord& run : records_) rows_.push_back(RowOfRecord(run, texts_));
    SetElementHtml("Runs", HistoryRunsHtml(rows_, texts_));
  }
  // False both for an empty history and for a failed read, since rows_ is filled only without an
  // error. Past the return below, records_ therefore has at least one run.
  const bool any = !rows_.empty();
  for (const char* part : {"Pair", "Comparison", "Actions"}) ShowPart(part, any);
  if (!any) {
    SetElementHtml("Comparison", "");
    return;
  }
  // The options must be in both selects before UpdateData(false) below can select one of them.
  const std::string options = HistoryOptionsHtml(rows_);
  SetElementHtml("First", options);
  SetElementHtml("Second", options);

  const history::RunRecord* first = Record(firstRun);
  const history::RunRecord* second = Record(secondRun);
  // A chosen run that is gone, for example the one just deleted, brings back the default pair even
  // when defaultPair is false.
  if (defaultPair || first == nullptr || second == nullptr) {
    first = &records_.front();
    second = history::PreviousComparable(records_, *first);
    // Without an earlier run like it, the run before it: the table shows
    // what differs between them.
    if (second == nullptr && records_.size() > 1) second = &records_[1];
  }
  if (second != nullptr) {
    pair_ = PairOf(*first, *second);
  } else {
    // The only run is compared with nothing yet.
    pair_ = {};
    pair_.first = first->id;
  }
  firstRun = pair_.first;
  // With a single run both selects name it, while pair_.second stays empty, so the comparison
  // shows the one-run note.
  secondRun = second != nullptr ? second->id : first->id;
  UpdateData(false);
  ShowComparison();
}

// Draws pair_ by looking its ids up in rows_, so both must be up to date before the call.
void CHistoryDlg::ShowComparison() {
  SetElementHtml("Comparison", HistoryComparisonHtml(rows_, pair_, texts_));
}

int CHistoryDlg::OnCompareClick(const std::string&) {
  UpdateData(true);
  const history::RunRecord* first = Record(firstRun);
  const history::RunRecord* second = Record(secondRun);
  // Returns without touching the comparison on show. The same run chosen twice does pass here, and
  // HistoryComparisonHtml answers it with the one-run note.
  if (first == nullptr || second == nullptr) return 1;
  pair_ = PairOf(*first, *second);
  ShowComparison();
  return 1;
}

int CHistoryDlg::OnDeleteClick(const std::string&) {
  UpdateData(true);
  const history::RunRecord* run = Record(firstRun);
  if (run == nullptr) return 1;
  // The run in the "First" select is the one to delete. Its id is fixed here, so changing the
  // select while the question is open does not change which run goes.
  pendingDelete_ = run->id;
  SetElementProperty("ConfirmText", PROPERTY_INNER_TEXT,
                     i18n::FillIn(GetLangText(i18n::Text::kHistoryDeleteAsk),
                                  {RunLabel(RowOfRecord(*run, texts_))}));
  ShowPart("Confirm", true);
  ShowStatus("");
  return 1;
}

int CHistoryDlg::OnDeleteYesClick(const std::string&) {
  if (!pendingDelete_ || store_ == nullptr) return 1;
  // Copied out because the reset on the next line destroys the string that pendingDelete_ holds.
  const std::string id = *pendingDelete_;
  pendingDelete_.reset();
  ShowPart("Confirm", false);
  if (const platform::Status forgotten = store_->Forget(id); !forgotten) {
    MessageBoxOk(GetLangText(i18n::Text::kHistoryDeleteFailed) + "\n" +
                     CauseText(forgotten.error(), path_, runTexts_),
                 GetLangText(i18n::Text::kHistoryTitle));
  }
  // Reads again even after a failed delete, so the list shows what the store holds now. The pair
  // stays unless one of its runs is gone.
  ShowHistory(false);
  return 1;
}

int CHistoryDlg::OnDeleteNoClick(const std::string&) {
  pendingDelete_.reset();
  ShowPart("Confirm", false);
  return 1;
}

int CHistoryDlg::OnExportClick(const std::string&) {
  platform::HtmlWindow* native = Window();
  if (native == nullptr) return 1;
  using i18n::Text;
  platform::SaveFileRequest request;
  request.title = GetLangText(Text::kHistoryExportTitle);
  request.proposedName = HISTORY_CSV_NAME;
  request.filterName = GetLangText(Text::kHistoryCsvType);
  request.filterPattern = "*.csv";
  // The window answers on its own thread and never once it is gone, and this
  // dialog lives as long as its window.
  native->ChooseSaveFile(request, [this](std::optional<std::string> path) {
    // No path means no file was chosen: nothing is written and the status line keeps its text.
    if (!path) return;
    // What the window lists then is what goes into the file.
    if (const platform::Status saved = platform::SaveWholeFile(*path, HistoryCsv(records_)); !saved) {
      // Removes the message of an earlier export, which would otherwise stand beside this failure.
      ShowStatus("");
      MessageBoxOk(GetLangText(i18n::Text::kHistoryExportFailed) + "\n" +
                       CauseText(saved.error(), *path, runTexts_),
                   GetLangText(i18n::Text::kHistoryTitle));
      return;
    }
    ShowStatus(i18n::FillIn(GetLangText(i18n::Text::kHistoryExported), {*path}));
  });
  return 1;
}

void CQuarrimDlg::OnHistory() {
  // One window at a time: the menu item is greyed while it is open.
  if (CHistoryDlg::OpenWindow() != nullptr) return;
  // On success the dialog is left to its window, which deletes it. The constructor has already
  // registered it as the open window, so the delete on failure also clears that pointer and lets
  // the next attempt through.
  auto* history = new CHistoryDlg(this);
  if (!history->CreateModeless(HISTORY_TEMPLATE_ID, ID_EDIT_HISTORY, this)) {
    // No window was made, so nothing will delete it or give the item back.
    delete history;
    if (Menu* menu = GetMenu()) menu->EnableByCommand(ID_EDIT_HISTORY, true);
    SetMenu(GetMenu());
  }
}

}  // namespace vqx::ui
