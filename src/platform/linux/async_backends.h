#pragma once
// The two backends of AsyncFile and the choice between them.
//
// Shared behaviour:
// - One thread uses a file: the one that opened it (the io_uring backend sets
//   its ring up for that thread alone).
// - Submit* only queues; queued requests reach the kernel (or the pool) at the
//   start of the next WaitAndComplete, together with the wait itself.
// - Completion routines run inside WaitAndComplete on the calling thread.
// - CancelAll: every request accepted and not yet reported to its routine is
//   reported with ECANCELED and 0 bytes, even when its transfer
//   happened to finish before the cancel reached it.
// - Close (and destruction) with requests outstanding cancels them, waits until
//   the kernel or the pool has let go of every buffer and record, and runs no
//   routine: after Close the caller may free its records and buffers at once.
// - Errors are errno values in the system category.

#include <functional>
#include <memory>
#include <string>

#include "platform/async_file.h"
#include "platform/file_service.h"

namespace vqx::platform::linux_detail {

// Most requests one file keeps outstanding; a submission beyond it is refused
// with EAGAIN.
inline constexpr unsigned kMaxOutstanding = 128;

// Opens the descriptor a backend works on (read-write, a regular file), or
// returns -1 with errno set. The backends below that take a path open it with
// OpenForBenchmark; the test folder opens its file relative to itself.
using DescriptorOpener = std::function<int()>;

// io_uring backend; nullptr when the file cannot be opened or the ring cannot
// be set up or lacks an operation it needs (*ringError then holds the negative
// errno of the ring set-up, -EOPNOTSUPP for a missing operation, 0 when the
// open failed).
std::unique_ptr<AsyncFile> OpenUringFile(const std::string& path, int* ringError = nullptr,
                                         IoMode io = IoMode::Cached);
std::unique_ptr<AsyncFile> OpenUringFile(const DescriptorOpener& open, int* ringError = nullptr);

// Thread-pool backend doing positioned pread/pwrite.
std::unique_ptr<AsyncFile> OpenThreadPoolFile(const std::string& path, IoMode io = IoMode::Cached);
std::unique_ptr<AsyncFile> OpenThreadPoolFile(const DescriptorOpener& open);

// io_uring, falling back to the pool when the ring is refused. VQX_ASYNC=threads
// forces the pool, VQX_ASYNC=uring forces io_uring (no fallback: a refused
// ring is then nullptr with *refusedRing set to its negative errno, which is
// 0 otherwise). IoMode::Direct opens a path with O_DIRECT; an opener chooses
// its own flags.
std::unique_ptr<AsyncFile> OpenAsyncFile(const std::string& path, IoMode io = IoMode::Cached);
std::unique_ptr<AsyncFile> OpenAsyncFile(const DescriptorOpener& open, int* refusedRing = nullptr);

// Whether this process can set up an io_uring at all (checked once).
bool UringAvailable();

// Tests only: rings set up from now on act as if the kernel lacked the
// feature bits `features` (IORING_FEAT_*) and, with `withoutReadWrite`, the
// read and write operations. A ring that lacks what the backend needs is
// refused like one the kernel refuses, so OpenAsyncFile falls back to the pool.
void RestrictUringForTesting(unsigned features, bool withoutReadWrite);

}  // namespace vqx::platform::linux_detail

namespace vqx::platform::linux_detail {

// "io_uring", "threads", or "" for another implementation.
const char* AsyncBackendName(const AsyncFile& file);
bool IsUringFile(const AsyncFile& file);
bool IsThreadPoolFile(const AsyncFile& file);

}  // namespace vqx::platform::linux_detail
