#pragma once
// Bookkeeping of outstanding requests, shared by both AsyncFile backends: a
// fixed table of slots with a free list, so no request allocates.

#include <errno.h>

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
  bool cancelled = false;  // report ERROR_OPERATION_ABORTED whatever the result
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

// The code a routine receives for a finished transfer: result >= 0 is a byte
// count, result < 0 a negative errno.
inline uint32_t CompletionError(const AsyncSlot& slot, int64_t result) {
  if (slot.cancelled || result == -ECANCELED) return ERROR_OPERATION_ABORTED;
  if (result >= 0) return 0;
  return static_cast<uint32_t>(-result);
}

}  // namespace vqx::platform::linux_detail
