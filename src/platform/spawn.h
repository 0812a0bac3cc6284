#pragma once
// Starting a program anew.

#include <string>

namespace vqx::platform {

// Starts `executable` as a new process with only argv[0] set, without a shell,
// and does not wait for it. True when the process was started.
bool SpawnDetached(const std::string& executable);

}  // namespace vqx::platform
