#pragma once
// A small ext4 file system of the test's own: an image file, formatted and
// loop-mounted on a fresh folder, unmounted and removed again at the end.
// Only root can mount it; elsewhere why() says what was missing.

#include <cstdint>
#include <string>

namespace vqx::bench::testing {

class LoopExt4 {
 public:
  explicit LoopExt4(uint32_t megabytes);
  ~LoopExt4();
  LoopExt4(const LoopExt4&) = delete;
  LoopExt4& operator=(const LoopExt4&) = delete;

  // The mounted folder; empty when nothing could be mounted.
  const std::string& path() const { return mountPoint_; }
  const std::string& why() const { return why_; }

 private:
  std::string base_;
  std::string image_;
  std::string mountPoint_;
  std::string why_;
};

}  // namespace vqx::bench::testing
