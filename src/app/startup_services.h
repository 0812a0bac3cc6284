#pragma once
// The system as vqx's start-up sees it: /proc/self/exe, the resource files,
// the settings location, GTK message dialogs, the WebKitGTK version, the main
// window and a detached new process.

#include "app/quarrim_app.h"

namespace vqx::app {

class SystemStartup final : public StartupServices {
 public:
  std::string ExecutablePath() override;
  bool CanOpenForReading(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  std::string SettingsPathFor(const std::string& exePath) override;
  void ShowMessage(const std::string& text, const std::string& caption) override;
  int BrowserComponentVersion() override;
  int RunMainWindow() override;
  bool StartNewInstance(const std::string& exePath) override;
};

}  // namespace vqx::app
