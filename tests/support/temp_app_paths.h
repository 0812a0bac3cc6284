#pragma once
// The application's paths laid out in a fresh temporary folder, the way
// start-up composes them beside the executable. Removed again on destruction.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ui/quarrim_dlg_app.h"

namespace vqx::test {

struct TempAppPaths {
  explicit TempAppPaths(const char* prefix) {
    std::string name = std::string("/tmp/") + prefix + "-XXXXXX";
    if (mkdtemp(name.data()) != nullptr) dir = name;
    paths.mainPagePath = (dir / "VqxResource/dialog/Main.html").string();
    paths.themeFolder = (dir / "VqxResource/theme/").string();
    paths.langFolder = (dir / "VqxResource/language/").string();
    paths.themeMenuPos = 2;
    paths.langMenuPos = 4;
    paths.exeDir = dir.string() + "/";
    paths.manualDir = paths.exeDir;
    paths.settingsPath = (dir / "vqx.ini").string();
    paths.appTitle = "vqx";
    // Start-up refuses to run without the English language file, so every
    // main window has one (tests that need texts write their own).
    std::filesystem::create_directories(paths.langFolder);
    std::ofstream(paths.langFolder + "English.lang") << "[Language]\nLANGUAGE=English\n";
  }
  ~TempAppPaths() {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  TempAppPaths(const TempAppPaths&) = delete;
  TempAppPaths& operator=(const TempAppPaths&) = delete;

  std::filesystem::path dir;  // empty when the folder could not be made
  ui::ApplicationPaths paths;
};

}  // namespace vqx::test
