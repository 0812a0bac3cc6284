#pragma once
// A small file system of the test's own (ext4, btrfs): an image file,
// formatted and loop-mounted on a fresh folder, unmounted and removed again
// at the end. Only root can mount it; elsewhere why() says what was missing.

#include <cstdint>
#include <string>

namespace vqx::bench::testing {

class LoopImage {
 public:
  // `type` names the mkfs.<type> that formats it.
  LoopImage(const std::string& type, uint32_t megabytes);
  ~LoopImage();
  LoopImage(const LoopImage&) = delete;
  LoopImage& operator=(const LoopImage&) = delete;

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
