#include "platform/gtk/seatless_display.h"

#include <gdk/gdk.h>

#include <array>

namespace vqx::platform::gtk {
namespace {

GLogFunc previousDefault = nullptr;

bool DisplayHasNoSeat() {
  GdkDisplay* display = gdk_display_get_default();
  return display && !gdk_display_get_default_seat(display);
}

void FilterLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if (domain && std::string_view(domain) == "Gdk" && (level & G_LOG_LEVEL_CRITICAL) && message &&
      IsSeatlessDisplayAssertion(message) && DisplayHasNoSeat()) {
    return;
  }
  previousDefault(domain, level, message, nullptr);
}

}  // namespace

bool IsSeatlessDisplayAssertion(std::string_view message) {
  // The keymap (gdk_keymap_get_for_display), the pointer that centring on
  // the screen and GTK's own tooltips and menus ask for, and the window under
  // the pointer that GTK's file chooser asks for when it opens.
  static constexpr std::array<std::string_view, 4> kAssertions = {
      "gdk_seat_get_keyboard: assertion 'GDK_IS_SEAT (seat)' failed",
      "gdk_seat_get_pointer: assertion 'GDK_IS_SEAT (seat)' failed",
      "gdk_device_get_position_double: assertion 'GDK_IS_DEVICE (device)' failed",
      "gdk_device_get_window_at_position_double: assertion 'GDK_IS_DEVICE (device)' failed",
  };
  for (std::string_view known : kAssertions) {
    if (message == known) return true;
  }
  return false;
}

void IgnoreSeatlessDisplayAssertions() {
  if (previousDefault) return;
  previousDefault = g_log_set_default_handler(FilterLog, nullptr);
  if (!previousDefault) previousDefault = g_log_default_handler;
}

}  // namespace vqx::platform::gtk
