#pragma once
// Opening a document with the desktop's default program.

#include <functional>
#include <string>

namespace vqx::platform {

// Starts xdg-open for `path` (one argument, no shell) and returns without
// waiting for it; the child is reaped in the background. False when the
// program could not be started. `finished` (may be empty) then runs once, on
// the reaping thread, with whether xdg-open reported success (exit status 0):
// it fails when the desktop has no program for the document.
bool OpenWithDefaultProgram(const std::string& path,
                            std::function<void(bool opened)> finished = {});

}  // namespace vqx::platform
