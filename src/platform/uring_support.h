#pragma once
// What this build and this machine offer the queued test: whether the kernel
// lets this process set up an io_uring, and the liburing it was built with.

namespace vqx::platform {

// Checked once per process (a seccomp filter or an old kernel refuses it).
bool IoUringAvailable();
// liburing's version as the build found it ("2.3"), "" when unknown.
const char* LiburingVersion();

}  // namespace vqx::platform
