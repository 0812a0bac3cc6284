#pragma once
// The version of the HTML engine (WebKitGTK) that shows the pages.

namespace vqx::platform::gtk {

struct WebKitVersion {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned micro = 0;
};

// The WebKitGTK library the program runs on (not the one it was built with).
WebKitVersion RunningWebKitVersion();

}  // namespace vqx::platform::gtk
