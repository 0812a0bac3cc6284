#pragma once
// Whether the program may place its windows: under X11 it may (and must, for
// a window larger than the screen); under Wayland only the compositor places
// windows, and a request to move one is dropped.

typedef struct _GdkDisplay GdkDisplay;

namespace vqx::platform::gtk {

bool CanPlaceWindows(GdkDisplay* display);

}  // namespace vqx::platform::gtk
