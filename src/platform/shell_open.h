#pragma once
// Opening a document with the desktop's default program.

#include <string>

namespace vqx::platform {

// Starts xdg-open for `path` (one argument, no shell) and returns without
// waiting for it; the child is reaped in the background. False when the
// program could not be started. What xdg-open then does is left to it.
bool OpenWithDefaultProgram(const std::string& path);

}  // namespace vqx::platform
