#pragma once
// A btrfs of the test's own on two loop devices (data and metadata mirrored),
// mounted on a fresh folder and taken down again at the end. Only root can
// make one; elsewhere why() says what was missing.

#include <string>

namespace vqx::platform::testing {

class LoopBtrfs {
 public:
  LoopBtrfs();
  ~LoopBtrfs();
  LoopBtrfs(const LoopBtrfs&) = delete;
  LoopBtrfs& operator=(const LoopBtrfs&) = delete;

  // The mounted folder; empty when nothing could be mounted.
  const std::string& path() const { return mountPoint_; }
  const std::string& why() const { return why_; }
  // The loop devices, "/dev/loopN".
  const std::string& first() const { return loops_[0]; }
  const std::string& second() const { return loops_[1]; }

 private:
  std::string base_;
  std::string loops_[2];
  std::string mountPoint_;
  std::string why_;
};

}  // namespace vqx::platform::testing
