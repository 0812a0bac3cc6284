#pragma once
// What the history's tests share: a folder of their own, a run record with
// every field set, and the bytes of a file.

#include <filesystem>
#include <string>

#include "history/run_record.h"

namespace vqx::history::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A run with every field set and differing from the defaults; `n` varies the
// id, the times and the scores.
RunRecord SampleRun(int n = 1);

// The file's bytes; "" when it cannot be read.
std::string FileBytes(const std::string& path);

}  // namespace vqx::history::testing
