#pragma once
// A picture of what a WebKit view shows, as PNG bytes.

#include <functional>

#include "platform/html_window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GCancellable GCancellable;
typedef struct _cairo_surface cairo_surface_t;

namespace vqx::platform::gtk {

// WebKit's snapshot of the view's visible part (the page as drawn, at the
// view's scale); `done` runs on the GTK thread unless `cancellable` is
// cancelled first.
void SnapshotView(GtkWidget* view, GCancellable* cancellable,
                  std::function<void(PageSnapshot)> done);

// The image surface written by cairo's PNG writer into memory.
PageSnapshot EncodePng(cairo_surface_t* surface);

}  // namespace vqx::platform::gtk
