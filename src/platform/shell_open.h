#pragma once
// Opening a document with the desktop's default program.

#include <functional>
#include <optional>
#include <string>

namespace vqx::platform {

// The xdg-open that PATH names, or nothing. Searched once for each value of
// PATH and remembered.
std::optional<std::string> FindOpener();

// Starts xdg-open for `path` (one argument, no shell) and returns without
// waiting for it; the child is reaped in the background. False, with nothing
// started, when PATH holds no xdg-open. The opener runs without a terminal
// (standard input, output and error on /dev/null): it says nothing, since the
// caller shows the document itself when it fails. `finished` (may be empty)
// then runs once, on the reaping thread, with whether xdg-open reported
// success (exit status 0): it fails when the desktop has no program for the
// document.
bool OpenWithDefaultProgram(const std::string& path,
                            std::function<void(bool opened)> finished = {});

}  // namespace vqx::platform
