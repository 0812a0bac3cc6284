#pragma once
// What both AsyncFile backends share: the bookkeeping of outstanding requests
// (a fixed table of slots with a free list, so no request allocates), how a
// finished request reaches its routine, and the descriptor's flush and close.

#include <errno.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/async_file.h"

namespace vqx::platform::linux_detail {

struct AsyncSlot {
  AsyncRequest* request = nullptr;
  AsyncCompletion done = nullptr;
  void* buffer = nullptr;
  uint64_t offset = 0;
  uint32_t bytes = 0;
  bool write = false;
  bool inUse = false;
  bool cancelled = false;  // report ECANCELED whatever the result
  void* queued = nullptr;  // backend data of a request not yet handed over (io_uring: its SQE)
};

class AsyncSlotTable {
 public:
  explicit AsyncSlotTable(unsigned capacity) : slots_(capacity) {
    free_.reserve(capacity);
    for (unsigned i = capacity; i > 0; --i) free_.push_back(i - 1);
  }

  // Index of a fresh slot, or -1 when all are in use.
  int Acquire() {
    if (free_.empty()) return -1;
    const unsigned index = free_.back();
    free_.pop_back();
    slots_[index] = AsyncSlot{};
    slots_[index].inUse = true;
    return static_cast<int>(index);
  }
  void Release(unsigned index) {
    slots_[index].inUse = false;
    free_.push_back(index);
  }
  AsyncSlot& operator[](unsigned index) { return slots_[index]; }
  const AsyncSlot& operator[](unsigned index) const { return slots_[index]; }
  unsigned Capacity() const { return static_cast<unsigned>(slots_.size()); }
  unsigned Outstanding() const { return Capacity() - static_cast<unsigned>(free_.size()); }

 private:
  std::vector<AsyncSlot> slots_;
  std::vector<unsigned> free_;
};

// What a routine receives for a finished transfer: result >= 0 is a byte
// count, result < 0 a negative errno.
inline Status CompletionStatus(const AsyncSlot& slot, int64_t result) {
  if (slot.cancelled || result == -ECANCELED) return Status::FromErrno(ECANCELED);
  if (result >= 0) return Status();
  return Status::FromErrno(static_cast<int>(-result));
}

// Takes a slot for a request that Submit* accepted, or says why it cannot.
inline Status TakeSlot(AsyncSlotTable& slots, int fd, void* buffer, uint32_t bytes,
                       AsyncRequest* request, AsyncCompletion done, bool write, int& index) {
  if (fd < 0) return Status::FromErrno(EBADF);
  if (request == nullptr || done == nullptr) return Status::FromErrno(EINVAL);
  index = slots.Acquire();
  if (index < 0) return Status::FromErrno(EAGAIN);
  AsyncSlot& slot = slots[static_cast<unsigned>(index)];
  slot.request = request;
  slot.done = done;
  slot.buffer = buffer;
  slot.offset = request->offset;
  slot.bytes = bytes;
  slot.write = write;
  return Status();
}

// Reports a finished request to its routine. The slot is released first: the
// routine may submit its successor on the same record at once.
inline void RunCompletion(AsyncSlotTable& slots, unsigned index, int64_t result) {
  AsyncSlot& slot = slots[index];
  const Status status = CompletionStatus(slot, result);
  const uint32_t bytes = status ? static_cast<uint32_t>(result) : 0;
  AsyncRequest* request = slot.request;
  AsyncCompletion done = slot.done;
  slots.Release(index);
  done(status, bytes, request);
}

inline Status FlushDescriptor(int fd) {
  if (fd < 0) return Status::FromErrno(EBADF);
  return fsync(fd) == 0 ? Status() : Status::FromErrno(errno);
}

// On Linux the descriptor is gone even when close reports an error.
inline Status CloseDescriptor(int& fd) {
  const int rc = ::close(fd);
  fd = -1;
  return rc == 0 ? Status() : Status::FromErrno(errno);
}

}  // namespace vqx::platform::linux_detail
