/*
 * Keeps a chosen zoom apart from the desktop's scale, so a later scale change moves Percent only
 * while none is chosen, and ViewZoomLevel only afterwards.
 */
#include "platform/page_zoom.h"

#include <cmath>

namespace vqx::platform {

void PageZoom::SetDesktopScale(double scale) {
  desktopScale_ = scale > 0 ? scale : 1.0;
}

int PageZoom::Percent() const {
  if (chosen_ > 0) return chosen_;
  return static_cast<int>(std::lround(desktopScale_ * 100.0));
}

void PageZoom::SetPercent(int percent) {
  if (percent > 0) chosen_ = percent;
}

double PageZoom::ViewZoomLevel() const {
  if (chosen_ <= 0) return 1.0;
  return chosen_ / 100.0 / desktopScale_;
}

}  // namespace vqx::platform
