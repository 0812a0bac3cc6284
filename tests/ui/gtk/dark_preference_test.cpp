// GTK's dark variant for the whole program: set for a dark theme, and given
// back to what the desktop prefers (light or dark) for any other. Runs under
// with_xvfb.sh.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/gtk/dark_preference.h"

namespace vqx::platform::gtk {
namespace {

namespace fs = std::filesystem;

bool GtkPrefersDark() {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark != FALSE;
}

// The steps of a theme menu user on a desktop that prefers `desktopDark`;
// 0 when GTK followed them, else the number of the step that failed. In a
// process of its own: GTK reads the desktop's settings once per process.
int SwitchThemes(bool desktopDark) {
  char folder[] = "/tmp/vqx-dark-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  fs::create_directories(fs::path(folder) / "gtk-3.0");
  std::ofstream(fs::path(folder) / "gtk-3.0/settings.ini")
      << "[Settings]\ngtk-application-prefer-dark-theme=" << (desktopDark ? 1 : 0) << "\n";
  setenv("XDG_CONFIG_HOME", folder, 1);
  const int failed = [&] {
    if (!gtk_init_check(nullptr, nullptr)) return 2;
    if (GtkPrefersDark() != desktopDark) return 3;  // the desktop's own choice
    DarkPreference& preference = GtkDarkPreference();
    preference.PreferDark(true);  // the theme "dark"
    if (!GtkPrefersDark()) return 4;
    preference.PreferDark(false);  // back to "default": the desktop's choice, not light
    if (GtkPrefersDark() != desktopDark) return 5;
    preference.PreferDark(false);  // "classic" after "default"
    if (GtkPrefersDark() != desktopDark) return 6;
    preference.PreferDark(true);
    if (!GtkPrefersDark()) return 7;
    return 0;
  }();
  fs::remove_all(folder);
  return failed;
}

TEST(GtkDarkPreference, ADarkThemeTurnsGtkDarkAndAnyOtherGivesTheDesktopItsChoiceBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(SwitchThemes(false)), ::testing::ExitedWithCode(0), "") << "light desktop";
  EXPECT_EXIT(std::_Exit(SwitchThemes(true)), ::testing::ExitedWithCode(0), "") << "dark desktop";
}

}  // namespace
}  // namespace vqx::platform::gtk
