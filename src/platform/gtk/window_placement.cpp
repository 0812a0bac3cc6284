/*
 * Decides by the display's actual back end at run time; without a display the answer is false.
 */
#include "platform/gtk/window_placement.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace vqx::platform::gtk {

bool CanPlaceWindows(GdkDisplay* display) {
#ifdef GDK_WINDOWING_WAYLAND
  if (display && GDK_IS_WAYLAND_DISPLAY(display)) return false;
#endif
  return display != nullptr;
}

}  // namespace vqx::platform::gtk
