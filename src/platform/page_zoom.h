#pragma once
// The page's zoom, one figure for the page's scale and the window's size: per
// cent of screen pixels per CSS pixel, so a 400 px page at 150 % fills a
// client area of 600 screen pixels.
//
// The HTML view already draws the page at the desktop's scale for the window
// (the monitor's scale factor times the desktop's text scaling) before anyone
// sets a zoom. That scale is the zoom the page has until one is set, and the
// view's own zoom level is the wanted zoom divided by it; setting the level to
// the wanted zoom itself would apply the desktop's scale twice.
//
// Kept by the real window (gtk/) and by the test double alike.

namespace vqx::platform {

class PageZoom {
 public:
  // The desktop's scale for the window, 1.0 for 100 %; not positive means 1.0.
  void SetDesktopScale(double scale);
  double DesktopScale() const { return desktopScale_; }
  // The page's zoom in per cent: the desktop's scale (to the nearest per cent)
  // until a zoom has been set.
  int Percent() const;
  // A zoom that is not positive is ignored.
  void SetPercent(int percent);
  // The level the view's own zoom must have to draw the page at Percent().
  double ViewZoomLevel() const;

 private:
  double desktopScale_ = 1.0;
  int chosen_ = 0;  // 0: none set
};

}  // namespace vqx::platform
