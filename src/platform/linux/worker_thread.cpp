/*
 * Runs a function on a detached POSIX thread, carrying it there in a heap object that the thread
 * deletes itself once the work returns.
 */
#include "platform/worker_thread.h"

#include <pthread.h>

#include <new>
#include <utility>

namespace vqx::platform {

class WorkerThread {
 public:
  explicit WorkerThread(std::function<void()> work) : work_(std::move(work)) {}
  static void* Run(void* self) {
    auto* thread = static_cast<WorkerThread*>(self);
    thread->work_();
    delete thread;
    return nullptr;
  }

 private:
  std::function<void()> work_;
};

WorkerThread* BeginWorkerThread(std::function<void()> work) {
  auto* thread = new (std::nothrow) WorkerThread(std::move(work));
  if (thread == nullptr) return nullptr;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t id;
  const int rc = pthread_create(&id, &attr, &WorkerThread::Run, thread);
  pthread_attr_destroy(&attr);
  // No thread started, so Run will not free the object and it must be deleted here.
  if (rc != 0) {
    delete thread;
    return nullptr;
  }
  return thread;
}

}  // namespace vqx::platform
