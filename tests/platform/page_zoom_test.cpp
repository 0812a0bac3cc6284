/*
 * Checks how a page's zoom is split between the desktop's scale and the view: 300 percent on a 1.5
 * desktop leaves the view 3.0 / 1.5 = 2.0.
 */
#include "platform/page_zoom.h"

#include <gtest/gtest.h>

namespace vqx::platform {
namespace {

TEST(PageZoomTest, TheViewIsToldTheZoomDividedByTheScaleItAlreadyDrawsAt) {
  struct Case {
    double desktop;
    int percent;
    double level;
  };
  const Case cases[] = {
      {1.0, 100, 1.0}, {1.25, 125, 1.0}, {1.25, 100, 0.8}, {1.5, 300, 2.0}, {2.0, 150, 0.75}};
  for (const Case& c : cases) {
    PageZoom zoom;
    zoom.SetDesktopScale(c.desktop);
    zoom.SetPercent(c.percent);
    EXPECT_EQ(zoom.Percent(), c.percent);
    EXPECT_DOUBLE_EQ(zoom.ViewZoomLevel(), c.level) << c.desktop << " " << c.percent;
  }
}

TEST(PageZoomTest, UntilAZoomIsSetThePageHasTheDesktopsScale) {
  PageZoom zoom;
  EXPECT_EQ(zoom.Percent(), 100);
  // With no percent set, the scale gives it, rounded to a whole number: 1.4999 reads back as 150.
  zoom.SetDesktopScale(1.4999);
  EXPECT_EQ(zoom.Percent(), 150);
  EXPECT_DOUBLE_EQ(zoom.ViewZoomLevel(), 1.0);
  zoom.SetPercent(0);  // ignored
  zoom.SetDesktopScale(-1);
  EXPECT_EQ(zoom.Percent(), 100);
}

}  // namespace
}  // namespace vqx::platform
