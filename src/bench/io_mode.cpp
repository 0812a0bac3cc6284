#include "bench/io_mode.h"

#include <cstring>

#include "bench/engine_state.h"

namespace vqx::bench {

platform::IoMode PlatformIoMode(IoMode mode) {
  return IsDirect(mode) ? platform::IoMode::Direct : platform::IoMode::Cached;
}

std::string IoModeTitleText(IoMode mode) {
  return IsDirect(mode) ? "<Direct>" : "";
}

std::string IoModeReportText(IoMode mode) {
  return IsDirect(mode) ? " <Direct I/O>" : "";
}

const char* IoModeWord(IoMode mode) {
  return IsDirect(mode) ? "direct" : "cached";
}

std::string DirectIoRefusalText(const std::string& languageText,
                                const platform::DirectIoSupport& support) {
  std::string text = languageText;
  std::string why;
  if (support.inMemory) {
    why = "the file system keeps its files in memory";
  } else if (support.error != 0) {
    why = std::strerror(support.error);
  } else if (support.offsetAlign != 0) {
    why = "it transfers blocks of " + std::to_string(support.offsetAlign) + " bytes";
  }
  if (!why.empty()) text += text.empty() ? why : " (" + why + ")";
  return text;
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
  // Every transfer of a run is a multiple of 4 KB at a multiple of 4 KB.
  const platform::DirectIoSupport support =
      Files().CheckDirectIo(State().testFolderPath, DIRECT_IO_UNIT);
  if (support.supported) return true;
  Fail(context, DirectIoRefusalText(context.msgDirectIoError.Get(), support));
  return false;
}

}  // namespace detail
}  // namespace vqx::bench
