#pragma once

#include <functional>

namespace vqx::platform {

// A detached worker thread at normal priority. The object belongs to the
// thread and is released when the work has returned, so callers only ever
// compare the pointer with null.
class WorkerThread;

// Returns nullptr when no thread could be started.
WorkerThread* BeginWorkerThread(std::function<void()> work);

}  // namespace vqx::platform
