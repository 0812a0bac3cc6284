#include "platform/gtk/dark_preference.h"

#include <gtk/gtk.h>

namespace vqx::platform::gtk {
namespace {

constexpr const char* PREFER_DARK = "gtk-application-prefer-dark-theme";

class SettingsDarkPreference final : public DarkPreference {
 public:
  void PreferDark(bool dark) override {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return;
    if (dark) {
      g_object_set(settings, PREFER_DARK, TRUE, nullptr);
    } else {
      // Not FALSE: a desktop that prefers dark keeps it (the theme "default"
      // follows the desktop, and WebKit reads the same setting for the
      // page's prefers-color-scheme).
      gtk_settings_reset_property(settings, PREFER_DARK);
    }
  }
};

}  // namespace

DarkPreference& GtkDarkPreference() {
  static SettingsDarkPreference preference;
  return preference;
}

}  // namespace vqx::platform::gtk
