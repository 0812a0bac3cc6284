#include "ui/quarrim_dlg.h"

#include <any>
#include <iterator>

#include "bench/bench_tests.h"
#include "bench/engine.h"
#include "bench/io_mode.h"
#include "platform/ini_file.h"
#include "sysinfo/settings.h"
#include "ui/quarrim_dlg_app.h"

namespace vqx::ui {
namespace {

// Set after the first page-ready steps of this process; never reset (a
// restart is a new process).
bool pageInitialized = false;

// Runs `handler` with the value of type T that a window message carries; a
// message without one is no message of the run's.
template <typename T, typename Handler>
std::function<void(const WindowMessage&)> WithValue(Handler handler) {
  return [handler](const WindowMessage& message) {
    if (const auto* value = std::any_cast<T>(&message.payload)) handler(*value);
  };
}

}  // namespace

CQuarrimDlg::CQuarrimDlg()
    : CDHtmlMainDialog(CurrentApplicationPaths().themeFolder,
                       CurrentApplicationPaths().themeMenuPos, CurrentApplicationPaths().langFolder,
                       CurrentApplicationPaths().langMenuPos, nullptr),
      runObserver_(*this) {
  exeDir = CurrentApplicationPaths().exeDir;
  settingsPath = CurrentApplicationPaths().settingsPath;
}

CQuarrimDlg::~CQuarrimDlg() {
  RegisterSessionWindow(false);
  // A run that never ended (a process that leaves without it) keeps its
  // memory: its worker may still be inside it.
  if (RunExists()) (void)run_.release();
}

bool CQuarrimDlg::OnInitDialog() {
  CDHtmlMainDialog::OnInitDialog();  // the HTML view and accelerator table 136
  accelerators = &MainAccelerators();
  RegisterSessionWindow(true);
  SetMenu(LoadMainMenu());

  testDriveIndex = 0;
  testNumberIndex = 2;
  testSizeIndex = 5;

  InitThemeAndLanguage();
  InitThemeAndLanguageMenus();

  const ZoomChoice zoom = ZoomChoiceFromSetting(
      platform::ReadIniInt(settingsPath, sysinfo::SETTINGS_SECTION, sysinfo::KEY_ZOOM_TYPE, 0));
  SetZoomType(zoom.command, zoom.zoom);

  testDataMode =
      platform::ReadIniInt(settingsPath, sysinfo::SETTINGS_SECTION, sysinfo::KEY_TEST_DATA, 0);

  LoadIoMode();

  pageWidth = MAIN_PAGE_WIDTH;
  pageHeight = MAIN_PAGE_HEIGHT;

  UpdateWindowTitle("", bench::TestDataModeText(testDataMode));

  // The HTML view needs no host flags: it has no border or scroll bars of its
  // own, draws themed controls and follows the screen's scale.
  OpenPage(pageWidth, pageHeight, CurrentApplicationPaths().mainPagePath);
  return true;
}

void CQuarrimDlg::OnDocumentComplete(const std::string& url) {
  if (!IsPageUrl(url) || pageInitialized) return;

  ApplyTheme(currentTheme);
  SetElementHtmlPadded("Message", "");
  FillDriveSelect("TestDrive");
  score.fill(0.0);
  RefreshScores();
  ApplyLanguage(currentLang);
  ApplyZoom(zoomType);
  UpdateData(true);
  pageShown = 1;
  SetClientSize(ZoomedLength(pageWidth, zoomFactor), ZoomedLength(pageHeight, zoomFactor), 0);
  CenterWindow();
  ShowWindow(true);
  pageInitialized = true;
}

void CQuarrimDlg::DoDataExchange(DataExchange& dx) {
  CDHtmlMainDialog::DoDataExchange(dx);
  DDX_DHtml_SelectValue(dx, "TestDrive", testDrive);
  DDX_DHtml_SelectIndex(dx, "TestDrive", testDriveIndex);
  DDX_DHtml_SelectValue(dx, "TestNumber", testNumberText);
  DDX_DHtml_SelectIndex(dx, "TestNumber", testNumberIndex);
  DDX_DHtml_SelectValue(dx, "TestSize", testSizeText);
  DDX_DHtml_SelectIndex(dx, "TestSize", testSizeIndex);
  DDX_DHtml_ElementValue(dx, "Comment", comment);
}

void CQuarrimDlg::OnOK() {}

void CQuarrimDlg::OnCancel() {
  if (RunExists()) {
    MessageBoxOk(msgStopBenchmark, CurrentApplicationPaths().appTitle);
    return;
  }
  CDHtmlMainDialog::OnCancel();
}

bool CQuarrimDlg::OnCommand(uint32_t command) {
  if (command >= LANGUAGE_COMMAND_BASE && command - LANGUAGE_COMMAND_BASE < langNames.size()) {
    OnLanguageCommand(command);
  }
  return CDHtmlMainDialog::OnCommand(command);
}

MessageMap CQuarrimDlg::GetMessageMap() {
  MessageMap map = {
      OnCommandEntry(ID_FILE_EXIT, [this] { OnExit(); }),
      OnCommandEntry(ID_HELP_ABOUT, [this] { OnAbout(); }),
      OnCommandEntry(ID_EDIT_COPY, [this] { OnCopy(); }),
      OnCommandEntry(ID_EDIT_DETAILS, [this] { OnDetails(); }),
      OnCommandEntry(ID_FILE_SAVE_IMAGE, [this] { OnSaveImage(); }),
      OnCommandEntry(ID_EDIT_HISTORY, [this] { OnHistory(); }),
      OnMessageEntry(RUN_SCORE_MESSAGE, WithValue<bench::RunResult>(
                                            [this](const bench::RunResult& r) { OnRunScore(r); })),
      OnMessageEntry(RUN_STATUS_MESSAGE,
                     WithValue<std::string>([this](const std::string& s) { OnRunStatus(s); })),
      OnMessageEntry(RUN_DONE_MESSAGE, WithValue<bench::RunResult>(
                                           [this](const bench::RunResult& r) { OnRunDone(r); })),
      OnCommandEntry(ID_ZOOM_100, [this] { OnZoom100(); }),
      OnCommandEntry(ID_ZOOM_125, [this] { OnZoom125(); }),
      OnCommandEntry(ID_ZOOM_150, [this] { OnZoom150(); }),
      OnCommandEntry(ID_ZOOM_200, [this] { OnZoom200(); }),
      OnCommandEntry(ID_ZOOM_300, [this] { OnZoom300(); }),
      OnCommandEntry(ID_ZOOM_400, [this] { OnZoom400(); }),
      OnCommandEntry(ID_ZOOM_AUTO, [this] { OnZoomAuto(); }),
      OnCommandEntry(ID_HELP, [this] { OnHelp(); }),
      OnCommandEntry(ID_TEST_MODE_DEFAULT, [this] { OnTestModeDefault(); }),
      OnCommandEntry(ID_TEST_MODE_ALL00, [this] { OnTestModeAll00(); }),
      OnCommandEntry(ID_TEST_MODE_ALLFF, [this] { OnTestModeAllFF(); }),
      OnCommandEntry(ID_IO_MODE_CACHED, [this] { OnIoModeCached(); }),
      OnCommandEntry(ID_IO_MODE_DIRECT, [this] { OnIoModeDirect(); }),
  };
  MessageMap base = CDHtmlMainDialog::GetMessageMap();
  map.insert(map.end(), base.begin(), base.end());
  return map;
}

DHtmlEventMap CQuarrimDlg::GetDHtmlEventMap() {
  // The buttons' ids come from the table of tests; their handlers stand here
  // in the table's order.
  using ButtonHandler = int (CQuarrimDlg::*)(const std::string&);
  static constexpr ButtonHandler BUTTON_HANDLERS[] = {
      &CQuarrimDlg::OnAllClick,       &CQuarrimDlg::OnSequentialClick,
      &CQuarrimDlg::OnRandom512KBClick, &CQuarrimDlg::OnRandom4KBClick,
      &CQuarrimDlg::OnRandom4KB32QDClick,
  };
  static_assert(std::size(BUTTON_HANDLERS) == bench::BENCH_TESTS.size(),
                "one handler for each test, in the order of BENCH_TESTS");
  DHtmlEventMap map;
  for (std::size_t i = 0; i < bench::BENCH_TESTS.size(); ++i) {
    const ButtonHandler handler = BUTTON_HANDLERS[i];
    map.push_back({bench::BENCH_TESTS[i].name,
                   [this, handler](const std::string& e) { return (this->*handler)(e); }});
  }
  // The drive selector is bound second, after "All", as it always was.
  map.insert(map.begin() + 1,
             {"TestDrive", [this](const std::string& e) { return OnTestDriveClick(e); }});
  return map;
}

void CQuarrimDlg::UpdateWindowTitle(const std::string& status, const std::string& testMode) {
  // Outside a run the title names the I/O mode beside the test data mode.
  const std::string mode =
      status.empty()
          ? bench::JoinModeTexts(testMode, bench::IsDirect(ioMode) ? titleDirectMode : "")
          : testMode;
  std::string title;
  if (!mode.empty()) {
    title = std::string(PRODUCT_NAME) + " " + PRODUCT_VERSION + " " + mode;
  } else if (!status.empty()) {
    title = std::string(PRODUCT_SHORT_NAME) + " - " + status;
  } else {
    title = std::string(PRODUCT_NAME) + " " + PRODUCT_VERSION;
  }
  SetWindowText(title);
}

namespace testing {
void ResetPageInitialized() {
  pageInitialized = false;
}
bool PageInitialized() {
  return pageInitialized;
}
}  // namespace testing

}  // namespace vqx::ui
