#pragma once
// Where the running program lives, so the front ends can find the files that
// sit beside the executable (VqxResource/, the settings file).

#include <string>

namespace vqx::platform {

// The absolute, symlink-free path of the running executable (from
// /proc/self/exe); empty when it cannot be read.
std::string ExecutablePath();

// Ends the process at once with `code`: no destructors, no exit handlers, no
// waiting for other threads (one may be stuck in the kernel on a dead disk).
[[noreturn]] void EndProcessNow(int code);

// The folder holding the running executable, without a trailing slash
// ("/" for an executable at the root); empty when it cannot be read.
std::string ExecutableDir();

}  // namespace vqx::platform
