#include "bench/io_mode.h"

#include <string>
#include <system_error>

#include "bench/run.h"

namespace vqx::bench {

platform::IoMode PlatformIoMode(IoMode mode) {
  return IsDirect(mode) ? platform::IoMode::Direct : platform::IoMode::Cached;
}

std::string IoModeReportText(IoMode mode) {
  return IsDirect(mode) ? " <Direct I/O>" : "";
}

const char* IoModeWord(IoMode mode) {
  return IsDirect(mode) ? "direct" : "cached";
}

std::string JoinModeTexts(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + " " + second;
}

// In direct mode, fails the run with the language's refusal when the test
// folder's file system does not take direct transfers. True to go on.
bool Run::CheckIoMode() {
  if (FileIoMode() != platform::IoMode::Direct) return true;
  // Every transfer of a run is a multiple of 4 KB at a multiple of 4 KB.
  platform::DirectIoFacts facts;
  const platform::Status support = folder_->CheckDirectIo(DIRECT_IO_UNIT, facts);
  if (support) return true;
  // The second line says why, in the form of every other failure's cause,
  // and names the drive as the drive list shows it: the run's own folder in
  // it is gone again by the time the user reads this.
  const std::string& drive = driveLabel_;
  std::string text = texts_.directIoError;
  if (facts.inMemory) {
    text += "\n" + i18n::FillIn(texts_.directIoInMemory, {drive});
  } else if (facts.misaligned) {
    text += "\n" + i18n::FillIn(texts_.directIoAlignment,
                                {std::to_string(facts.offsetAlign), drive});
  } else {
    NoteCause(support.error(), drive);
  }
  Fail(text);
  return false;
}

}  // namespace vqx::bench
