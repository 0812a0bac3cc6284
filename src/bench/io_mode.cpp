#include "bench/io_mode.h"

#include <string>
#include <system_error>

#include "bench/engine_state.h"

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

namespace detail {
namespace {

std::atomic<IoMode> runIoMode{IO_MODE_CACHED};

}  // namespace

void SetRunIoMode(IoMode mode) {
  runIoMode.store(IsDirect(mode) ? IO_MODE_DIRECT : IO_MODE_CACHED);
}

platform::IoMode RunIoMode() {
  return PlatformIoMode(runIoMode.load());
}

bool CheckRunIoMode(BenchmarkContext& context) {
  if (RunIoMode() != platform::IoMode::Direct) return true;
  const std::string& folder = State().testFolderPath;
  // Every transfer of a run is a multiple of 4 KB at a multiple of 4 KB.
  platform::DirectIoFacts facts;
  const platform::Status support = Files().CheckDirectIo(folder, DIRECT_IO_UNIT, facts);
  if (support) return true;
  // The second line says why, in the form of every other failure's cause,
  // and names the drive as the drive list shows it: the run's own folder in
  // it is gone again by the time the user reads this.
  const std::string& drive = State().driveLabel;
  std::string text = context.msgDirectIoError.Get();
  if (facts.inMemory) {
    text += "\n" + i18n::FillIn(context.msgDirectIoInMemory.Get(), {drive});
  } else if (facts.misaligned) {
    text += "\n" + i18n::FillIn(context.msgDirectIoAlignment.Get(),
                                {std::to_string(facts.offsetAlign), drive});
  } else {
    NoteCause(support.error(), drive);
  }
  Fail(context, text);
  return false;
}

}  // namespace detail
}  // namespace vqx::bench
