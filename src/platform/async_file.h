#pragma once
// Queued file I/O whose completion routines run on the thread that issued the
// requests, inside its waits (WaitAndComplete). Backends: io_uring, and a thread pool
// for machines where io_uring is refused (VQX_ASYNC=threads forces it).

#include <cstdint>
#include <system_error>

#include "platform/file_status.h"

namespace vqx::platform {

// The category of the cause of a queued open that failed because io_uring,
// forced with VQX_ASYNC=uring, could not be used: the errno of its set-up or
// of its first call (ENOSYS, EPERM, ENOMEM, EINVAL, ...), told in the
// system's words, so that a message can say what was refused and why.
const std::error_category& UringRefusedCategory();

// One request record. The caller owns it and keeps it alive while a request on
// it may still complete; `offset` is the byte position of the next transfer.
struct AsyncRequest {
  uint64_t offset = 0;
  void* user = nullptr;       // free for the caller
  uint64_t reserved[2] = {};  // used by the backend while the request is in flight
};

// `result`: success, or the errno of the failed transfer (ECANCELED when the
// request was cancelled).
using AsyncCompletion = void (*)(const Status& result, uint32_t bytes, AsyncRequest* request);

class AsyncFile {
 public:
  virtual ~AsyncFile() = default;
  // Queue one transfer of `bytes` at request->offset; a refused request
  // (EBADF, EINVAL, EAGAIN when too many are outstanding) says why.
  // A request queued from inside a completion routine is handed to the kernel
  // before the next wait blocks.
  virtual Status SubmitRead(void* buffer, uint32_t bytes, AsyncRequest* request,
                            AsyncCompletion done) = 0;
  virtual Status SubmitWrite(const void* buffer, uint32_t bytes, AsyncRequest* request,
                             AsyncCompletion done) = 0;
  // Cancels every request in flight; each then completes with
  // ECANCELED and 0 bytes (also one whose transfer had already
  // finished but was not yet reported). May be called from a completion routine.
  virtual void CancelAll() = 0;
  // Hands queued requests over, waits at most timeoutMs for completions, runs
  // every completion routine found on the calling thread, and returns
  // whether it ran any.
  virtual bool WaitAndComplete(uint32_t timeoutMs) = 0;
  // Returns when the written data have reached the device (fsync).
  virtual Status Flush() = 0;
  // Closing with requests in flight first cancels and drains them without
  // running their routines; records and buffers are free once Close returns.
  // Network and FUSE file systems report late write errors here.
  virtual Status Close() = 0;
  // The backend doing the transfers, "io_uring" or "threads" (what a result
  // says it was measured with); "" for a file of no backend (a test's own).
  virtual const char* BackendName() const { return ""; }
};

}  // namespace vqx::platform
