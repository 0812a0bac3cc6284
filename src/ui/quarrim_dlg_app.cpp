/*
 * Keeps one process-wide pointer to the application's paths; it is never null, since registering
 * nullptr points it back at emptyPaths.
 */
#include "ui/quarrim_dlg_app.h"

namespace vqx::ui {
namespace {

const ApplicationPaths emptyPaths;
const ApplicationPaths* registeredPaths = &emptyPaths;

}  // namespace

const ApplicationPaths& CurrentApplicationPaths() {
  return *registeredPaths;
}

void SetApplicationPaths(const ApplicationPaths* paths) {
  registeredPaths = paths != nullptr ? paths : &emptyPaths;
}

}  // namespace vqx::ui
