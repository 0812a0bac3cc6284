#include "app/quarrim_app.h"

#include "sysinfo/resource_paths.h"

namespace vqx::app {
namespace {

// The names the checks report: the page by its bare name, the others as paths
// inside the program folder, written the way the messages have always read,
// whichever resource folder was found.
constexpr const char* MAIN_PAGE_NAME = "Main.html";
constexpr const char* DEFAULT_THEME_NAME = "VqxResource\\theme\\default\\Main.css";
constexpr const char* DEFAULT_LANGUAGE_NAME = "VqxResource\\language\\English.lang";
constexpr const char* BROWSER_TOO_OLD = "VeskQuarrim is required IE6 or later.";

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CQuarrimApp::CQuarrimApp() {
  ui::SetApplicationPaths(this);
}

CQuarrimApp::~CQuarrimApp() {
  if (&ui::CurrentApplicationPaths() == this) ui::SetApplicationPaths(nullptr);
}

bool CQuarrimApp::ReportMissingFile(StartupServices& services, const std::string& name) {
  services.ShowMessage("Not Found \"" + name + "\".", appTitle);
  return false;
}

bool CQuarrimApp::InitInstance(StartupServices& services) {
  restarted = false;
  const std::string exePath = services.ExecutablePath();
  appTitle = BaseNameOf(exePath);
  settingsPath = services.SettingsPathFor(exePath);

  const std::string exeFolder = FolderOf(exePath);
  exeDir = exeFolder + "/";
  const auto isFolder = [&services](const std::string& path) { return services.IsFolder(path); };
  const std::string resources = sysinfo::FindResourceFolder(exeFolder, isFolder);
  manualDir = sysinfo::FindManualFolder(exeFolder, isFolder);
  themeFolder = resources + "/theme/";
  langFolder = resources + "/language/";
  themeMenuPos = 2;
  langMenuPos = 4;
  mainPagePath = resources + "/dialog/Main.html";
  aboutPagePath = resources + "/dialog/About.html";
  const std::string defaultTheme = resources + "/theme/default/Main.css";
  const std::string defaultLanguage = resources + "/language/English.lang";

  if (!services.CanOpenForReading(mainPagePath)) return ReportMissingFile(services, MAIN_PAGE_NAME);
  if (!services.CanOpenForReading(defaultTheme)) {
    return ReportMissingFile(services, DEFAULT_THEME_NAME);
  }
  if (!services.CanOpenForReading(defaultLanguage)) {
    return ReportMissingFile(services, DEFAULT_LANGUAGE_NAME);
  }

  // GTK needs no control-class registration, no COM set-up or message filter,
  // and no raised system timer period: its timers and the engine's millisecond
  // clock are precise as they are.
  if (services.BrowserComponentVersion() < MIN_BROWSER_COMPONENT_VERSION) {
    services.ShowMessage(BROWSER_TOO_OLD, appTitle);
    return false;
  }

  const bool restart = services.RunMainWindow() == ui::RESTART_CODE;
  if (restart) restarted = services.StartNewInstance(services.ExecutablePath());
  return false;
}

}  // namespace vqx::app
