#include "platform/worker_thread.h"

#include <pthread.h>

#include <new>

namespace vqx::platform {

class WorkerThread {
 public:
  WorkerThread(WorkerEntry entry, void* parameter) : entry_(entry), parameter_(parameter) {}
  static void* Run(void* self) {
    auto* thread = static_cast<WorkerThread*>(self);
    thread->entry_(thread->parameter_);
    delete thread;
    return nullptr;
  }

 private:
  WorkerEntry entry_;
  void* parameter_;
};

WorkerThread* BeginWorkerThread(WorkerEntry entry, void* parameter) {
  auto* thread = new (std::nothrow) WorkerThread(entry, parameter);
  if (thread == nullptr) return nullptr;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t id;
  const int rc = pthread_create(&id, &attr, &WorkerThread::Run, thread);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete thread;
    return nullptr;
  }
  return thread;
}

}  // namespace vqx::platform
