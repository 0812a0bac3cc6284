#include "platform/uring_support.h"

#include "platform/linux/async_backends.h"

// liburing 2.3 (Debian 12) has no version macros of its own: the build passes
// what pkg-config says.
#ifndef VQX_LIBURING_VERSION
#define VQX_LIBURING_VERSION ""
#endif

namespace vqx::platform {

bool IoUringAvailable() { return linux_detail::UringAvailable(); }

const char* LiburingVersion() { return VQX_LIBURING_VERSION; }

}  // namespace vqx::platform
