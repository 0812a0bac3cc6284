#pragma once
// CQuarrimApp: start-up and shutdown of vqx. It composes the paths of the
// resource folder (beside the executable, or the installed one), checks the
// resource files the window cannot do without, refuses an HTML engine that is
// too old, runs the main window modally, and starts the program anew when the
// window asks for a restart.

#include <string>

#include "ui/quarrim_dlg_app.h"

namespace vqx::app {

// The lowest accepted component number of the HTML engine (4.71).
inline constexpr int MIN_BROWSER_COMPONENT_VERSION = 471;

// What start-up needs of the system; the program's own implementation is in
// startup_services.cpp, tests use a recording double.
class StartupServices {
 public:
  virtual ~StartupServices() = default;
  // The absolute path of the running executable (from /proc/self/exe).
  virtual std::string ExecutablePath() = 0;
  // Whether the file can be opened for reading (it is opened and closed again).
  virtual bool CanOpenForReading(const std::string& path) = 0;
  // Whether the path names a folder: where the resources are is decided by
  // which of their folders exists.
  virtual bool IsFolder(const std::string& path) = 0;
  // The settings file for this executable (beside it, or in the user's folder).
  virtual std::string SettingsPathFor(const std::string& exePath) = 0;
  // A message box with an OK button, owned by no window; returns when closed.
  virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
  // The component version number of the HTML engine (GetFileVersionNumber).
  virtual int BrowserComponentVersion() = 0;
  // Constructs the main window, runs it modally and returns its result.
  virtual int RunMainWindow() = 0;
  // Starts the executable again as a new process, without a shell.
  virtual bool StartNewInstance(const std::string& exePath) = 0;
};

class CQuarrimApp : public ui::ApplicationPaths {
 public:
  // The one instance: it registers its paths for the windows.
  CQuarrimApp();
  ~CQuarrimApp();
  CQuarrimApp(const CQuarrimApp&) = delete;
  CQuarrimApp& operator=(const CQuarrimApp&) = delete;

  // Start-up to shutdown. Always false: there is no message loop after it.
  bool InitInstance(StartupServices& services);

  // Shows "Not Found \"<name>\"." and answers failure.
  bool ReportMissingFile(StartupServices& services, const std::string& name);

  // Whether the last InitInstance started a new instance.
  bool restarted = false;
};

}  // namespace vqx::app
