#pragma once
// What the main window takes from the application object: the paths that
// start-up composes (beside the executable, or in the installed layout) and
// the restart code.

#include <cstdint>
#include <string>

namespace vqx::ui {

// The main window's result that makes the application start itself anew.
inline constexpr int RESTART_CODE = 5963;

// The resource folder is <exe folder>/VqxResource, or for an installed program
// <prefix>/share/veskquarrim/VqxResource (sysinfo/resource_paths.h).
struct ApplicationPaths {
  std::string mainPagePath;   // <resource folder>/dialog/Main.html
  std::string aboutPagePath;  // <resource folder>/dialog/About.html
  std::string themeFolder;    // <resource folder>/theme/ (trailing slash)
  std::string langFolder;     // <resource folder>/language/ (trailing slash)
  int32_t themeMenuPos = 0;   // 2 after start-up
  int32_t langMenuPos = 0;    // 4 after start-up
  std::string exeDir;         // <exe folder>/ (trailing slash)
  std::string manualDir;      // the manuals: <exe folder>/ or the installed folder (trailing slash)
  std::string settingsPath;   // the settings file
  std::string appTitle;       // the executable's base name: the caption of message boxes
};

// The application's paths (empty ones until an application registers its own).
const ApplicationPaths& CurrentApplicationPaths();
// Registers the application's paths (not owned); nullptr goes back to empty ones.
void SetApplicationPaths(const ApplicationPaths* paths);

}  // namespace vqx::ui
