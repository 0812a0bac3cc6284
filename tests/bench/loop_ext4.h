#pragma once
// An ext4 image of the test's own (see loop_image.h).

#include "loop_image.h"

namespace vqx::bench::testing {

class LoopExt4 : public LoopImage {
 public:
  explicit LoopExt4(uint32_t megabytes) : LoopImage("ext4", megabytes) {}
};

}  // namespace vqx::bench::testing
