#pragma once

namespace vqx::platform {

// A detached worker thread at normal priority. The object belongs to the
// thread and is released when the entry point has returned, so callers only
// ever compare the pointer with null.
class WorkerThread;

using WorkerEntry = unsigned (*)(void* parameter);

// Returns nullptr when no thread could be started.
WorkerThread* BeginWorkerThread(WorkerEntry entry, void* parameter);

}  // namespace vqx::platform
