/*
 * Asks the loaded library through its functions; the header's macros would give build-time
 * numbers.
 */
#include "platform/gtk/webkit_version.h"

#include <webkit2/webkit2.h>

namespace vqx::platform::gtk {

WebKitVersion RunningWebKitVersion() {
  return {webkit_get_major_version(), webkit_get_minor_version(), webkit_get_micro_version()};
}

}  // namespace vqx::platform::gtk
