/*
 * Asks WebKit for a picture asynchronously, then encodes the surface as PNG in memory and hands
 * over bytes, size and status. The callback travels through GLib as a raw pointer to a heap
 * SnapshotCall, which OnSnapshot takes back and frees on every path. Failures reach the callback
 * as a status, except cancellation, which ends without a call.
 */
#include "platform/gtk/page_snapshot.h"

#include <cairo.h>
#include <errno.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>

namespace vqx::platform::gtk {
namespace {

struct SnapshotCall {
  std::function<void(PageSnapshot)> done;
};

// Cairo delivers the PNG in successive pieces, so each one is appended.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

Status CairoStatus(cairo_status_t status) {
  if (status == CAIRO_STATUS_SUCCESS) return {};
  return Status::FromErrno(status == CAIRO_STATUS_NO_MEMORY ? ENOMEM : EIO);
}

void OnSnapshot(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<SnapshotCall> call(static_cast<SnapshotCall*>(data));
  GError* error = nullptr;
  cairo_surface_t* surface =
      webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (error) {
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_error_free(error);
    // A cancelled snapshot belongs to a window that is gone.
    if (cancelled) return;
  }
  PageSnapshot shot;
  if (surface) {
    shot = EncodePng(surface);
    cairo_surface_destroy(surface);
  } else {
    // Any other error leaves no surface; its detail is reduced to EIO.
    shot.status = Status::FromErrno(EIO);
  }
  call->done(std::move(shot));
}

}  // namespace

PageSnapshot EncodePng(cairo_surface_t* surface) {
  PageSnapshot shot;
  shot.status = CairoStatus(cairo_surface_status(surface));
  if (!shot.status) return shot;
  // The size getters below work on image surfaces only and answer 0 for other types.
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
    shot.status = Status::FromErrno(EINVAL);
    return shot;
  }
  shot.size = {cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
  shot.status = CairoStatus(cairo_surface_write_to_png_stream(surface, AppendBytes, &shot.png));
  // A failed write may already have delivered part of the PNG, so those bytes are dropped; the
  // size stays set.
  if (!shot.status) shot.png.clear();
  return shot;
}

void SnapshotView(GtkWidget* view, GCancellable* cancellable,
                  std::function<void(PageSnapshot)> done) {
  webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(view), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                               WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable, OnSnapshot,
                               new SnapshotCall{std::move(done)});
}

}  // namespace vqx::platform::gtk
