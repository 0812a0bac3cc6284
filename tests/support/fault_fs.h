#pragma once
// A fault file system mounted for one test: a folder of its own passed
// through FUSE (vqx-fault-fs), whose reads, writes, fsyncs and closes fail,
// run short or wait on demand. The destructor releases what is held and
// unmounts lazily; should the test process die first, the file system
// unmounts itself when it sees its parent go.
//
//   testing::FaultFs fs;
//   VQX_REQUIRE_FAULT_FS(fs);
//   fs.Command("fail read 3");          // see the commands in fault_fs/fault_fs_main.cpp
//   ... run something in fs.Mount() ...
//   fs.WaitHeld(1, 5000); fs.Release();

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace vqx::testing {

class FaultFs {
 public:
  FaultFs();
  ~FaultFs();
  FaultFs(const FaultFs&) = delete;
  FaultFs& operator=(const FaultFs&) = delete;

  bool Mounted() const { return mounted_; }
  // Mounting is impossible on this machine (no /dev/fuse, no fusermount3, no
  // permission): the test should be skipped with Problem() as its reason.
  bool Unavailable() const { return unavailable_; }
  const std::string& Problem() const { return problem_; }

  const std::string& Mount() const { return mount_; }    // the path to test in
  const std::string& Source() const { return source_; }  // the same files, unfaulted

  // Sends one command line; false when it was refused.
  bool Command(const std::string& line);
  bool Release() { return Command("release"); }
  // The control file's report: "held N", the count of each operation, "written B".
  std::string Status() const;
  // The value of one line of Status() ("held", "read", "write", ...).
  uint64_t Count(const std::string& name) const;
  // Waits until at least `count` operations are held; false on time-out.
  bool WaitHeld(unsigned count, int timeoutMs) const;

  // Releases every hold and unmounts (lazily); called by the destructor.
  void Unmount();

 private:
  std::string root_;
  std::string source_;
  std::string mount_;
  pid_t daemon_ = -1;
  bool mounted_ = false;
  bool unavailable_ = false;
  std::string problem_;
};

}  // namespace vqx::testing

// Skips the test where no FUSE file system can be mounted, fails it when the
// mount broke for another reason.
#define VQX_REQUIRE_FAULT_FS(fs)                            \
  do {                                                      \
    if ((fs).Unavailable()) GTEST_SKIP() << (fs).Problem(); \
    ASSERT_TRUE((fs).Mounted()) << (fs).Problem();          \
  } while (0)
