// Preparation and clean-up of the run's test folder and file.
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "bench/engine_state.h"
#include "bench/pass_protocol.h"

namespace vqx::bench {
namespace {

using detail::EngineClock;
using detail::Fail;
using detail::Files;
using detail::FormatText;
using detail::State;

constexpr uint64_t GB_FORM_THRESHOLD = 0x200000000ull;  // 8 GiB
constexpr int FOLDER_ATTEMPTS = 16;
constexpr uint64_t MAX_TEST_SIZE_MB = 0xFFFFFFFFull;
// The probe: the UTF-16 text "123" with its terminating zero.
constexpr unsigned char PROBE_BYTES[8] = {0x31, 0, 0x32, 0, 0x33, 0, 0, 0};

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool IsHexStamp(std::string_view digits) {
  if (digits.size() != 8) return false;
  for (const char c : digits) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// The names a run gives its folder and its file, "VeskQuarrim%08X" and
// "VeskQuarrim%08X.tmp": only what carries them is ever taken for a leftover.
constexpr std::string_view NAME_STEM = "VeskQuarrim";
bool IsTestFolderName(std::string_view name) {
  return name.substr(0, NAME_STEM.size()) == NAME_STEM && IsHexStamp(name.substr(NAME_STEM.size()));
}
bool IsTestFileName(std::string_view name) {
  constexpr std::string_view suffix = ".tmp";
  if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix) {
    return false;
  }
  return IsTestFolderName(name.substr(0, name.size() - suffix.size()));
}

// A run killed outright (or a machine that lost power) leaves its folder and
// a file of up to the test size; on a small drive every later run would then
// fail for want of room.
void RemoveLeftovers(BenchmarkContext& context, const std::string& location) {
  const std::vector<std::string> removed =
      Files().RemoveLeftoverFolders(location, IsTestFolderName, IsTestFileName);
  if (removed.empty() || context.window == nullptr) return;
  std::string text;
  for (const std::string& folder : removed) {
    if (!text.empty()) text += '\n';
    text += i18n::FillIn(context.msgLeftoverRemoved.Get(), {folder});
  }
  context.window->ShowNotice(text, GetEngineServices().appName);
}

// Creates a folder of this run's own, never one that exists already. When the
// name is taken, the next clock reading (or, within the same millisecond, the
// next number) names the next try.
bool CreateTestFolder(BenchmarkContext& context, const platform::DriveLocator::Location& location) {
  auto& state = State();
  uint32_t stamp = EngineClock().NowMs();
  std::error_code cause;
  std::string causePath = location.folder;
  for (int attempt = 0; attempt < FOLDER_ATTEMPTS; ++attempt) {
    if (attempt > 0) {
      const uint32_t next = EngineClock().NowMs();
      stamp = static_cast<int32_t>(next - stamp) > 0 ? next : stamp + 1;
    }
    const std::string name = FormatText("VeskQuarrim%08X", stamp);
    auto folder = Files().CreateTestFolder(location.folder, name, location.listed);
    if (folder) {
      state.testFolderPath = folder->Path();
      state.folder = folder.Take();
      detail::PublishLeftBehind(state.testFolderPath);
      return true;
    }
    cause = folder.error();
    if (cause != std::errc::file_exists) break;
    causePath = JoinPath(location.folder, name);  // every name was taken
  }
  detail::NoteCause(cause, causePath);
  Fail(context, context.msgDiskCreateFileError.Get());
  return false;
}

void FillTestBuffer(void* buffer, TestDataMode mode) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  if (mode == 2) {
    std::memset(bytes, 0xFF, detail::SEQUENTIAL_BLOCK_SIZE);
  } else if (mode == 1) {
    std::memset(bytes, 0x00, detail::SEQUENTIAL_BLOCK_SIZE);
  } else {
    for (uint32_t i = 0; i < detail::SEQUENTIAL_BLOCK_SIZE; i += 2) {
      const auto value = static_cast<unsigned char>(NextRandom() & 0xFFu);
      bytes[i] = value;
      bytes[i + 1] = value;
    }
  }
}

// Creates the test file in the run's folder; on failure shows the create-file text.
std::unique_ptr<platform::File> CreateTestFile(BenchmarkContext& context, platform::IoMode io) {
  auto& state = State();
  auto file = state.folder->CreateFile(state.testFileName, platform::AccessHint::Sequential, io);
  if (!file) {
    detail::NoteCause(file.error(), state.testFilePath);
    Fail(context, context.msgDiskCreateFileError.Get());
    return nullptr;
  }
  state.fileCreated = true;
  return file.Take();
}

// Creates the test file, writes the probe, closes and deletes it again.
bool ProbeWritability(BenchmarkContext& context) {
  auto& state = State();
  // Eight bytes from a static array can never go past the cache.
  auto probe = CreateTestFile(context, platform::IoMode::Cached);
  if (!probe) return false;
  platform::Status written = probe->Write(PROBE_BYTES, sizeof PROBE_BYTES);
  (void)probe->Close();
  probe.reset();
  if (state.folder->DeleteFile()) state.fileCreated = false;
  if (!written) {
    detail::NoteCause(written.error(), state.testFilePath);
    Fail(context, context.msgDiskWriteError.Get());
    return false;
  }
  return true;
}

// Writes the test file block by block. Returns false when it failed or was stopped.
bool WriteTestFile(BenchmarkContext& context) {
  auto& state = State();
  auto file = CreateTestFile(context, detail::RunIoMode());
  if (!file) return false;
  platform::Status written;
  for (uint64_t block = 0; block < state.sequentialBlockCount; ++block) {
    if (!detail::IsRunning(context)) {
      (void)file->Close();
      return false;  // a stop: no message
    }
    // A failed block leaves the file short; nothing after it can mend that.
    written = file->Write(state.testBuffer, state.sequentialBlockSize);
    if (!written) break;
  }
  // In direct mode the reads must find the file on the drive, its size and
  // blocks included, not in the journal's or the cache's keeping.
  if (written && detail::RunIoMode() == platform::IoMode::Direct) written = file->Flush();
  const platform::Status closed = file->Close();
  if (written && !closed) written = closed;
  if (!written) {
    detail::NoteCause(written.error(), state.testFilePath);
    Fail(context, context.msgDiskWriteError.Get());
    return false;
  }
  return true;
}

}  // namespace

std::string FormatDriveCapacity(char letter, uint64_t totalBytes, uint64_t freeBytes) {
  const uint64_t used = freeBytes < totalBytes ? totalBytes - freeBytes : 0;
  const double percent =
      totalBytes == 0 ? 0.0 : static_cast<double>(used) / static_cast<double>(totalBytes) * 100.0;
  if (totalBytes >= GB_FORM_THRESHOLD) {
    return FormatText("%c: %.1f%% (%.1f/%.1f GB)", letter, percent,
                      static_cast<double>(used >> 20) / 1024.0,
                      static_cast<double>(totalBytes >> 20) / 1024.0);
  }
  return FormatText("%c: %.1f%% (%.1f/%.1f MB)", letter, percent,
                    static_cast<double>(used >> 10) / 1024.0,
                    static_cast<double>(totalBytes >> 10) / 1024.0);
}

std::optional<uint64_t> ParseTestSizeBytes(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t megabytes = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    megabytes = megabytes * 10 + static_cast<uint64_t>(c - '0');
  }
  if (megabytes == 0 || megabytes > MAX_TEST_SIZE_MB) return std::nullopt;
  return megabytes << 20;
}

std::string TestDataModeText(TestDataMode mode) {
  if (mode == 2) return "<All 0xFF, 1Fill>";
  if (mode == 1) return "<All 0x00, 0Fill>";
  return "";
}

void PrepareTestFile(BenchmarkContext& context) {
  auto& state = State();
  state = detail::EngineState{};

  const char letter = context.testDrive.empty() ? '?' : context.testDrive[0];
  const std::optional<platform::DriveLocator::Location> location =
      context.testDrive.empty() ? std::nullopt : detail::Drives().Locate(letter);
  if (location) state.driveLabel = FormatText("%c: ", letter) + location->folder;
  if (location && !location->folder.empty()) RemoveLeftovers(context, location->folder);
  const auto space = location ? Files().QueryDiskSpace(location->folder) : std::nullopt;
  context.driveCapacityText.Set(
      space ? FormatDriveCapacity(letter, space->totalBytes, space->freeBytes)
            : FormatText("%c: -", letter));

  state.passCount = context.testNumberIndex + 1;
  const std::optional<uint64_t> size = ParseTestSizeBytes(context.testSizeText);
  if (!size) {
    Fail(context, context.msgTestSizeInvalid.Get());
    return;
  }
  state.testSizeBytes = *size;
  state.sequentialBlockCount = *size >> 20;
  state.sequentialBlockSize = detail::SEQUENTIAL_BLOCK_SIZE;
  if (!location || location->folder.empty()) {
    Fail(context, context.msgDiskCreateFileError.Get());
    return;
  }

  if (!CreateTestFolder(context, *location)) return;
  state.testFileName = FormatText("VeskQuarrim%08X.tmp", EngineClock().NowMs());
  state.testFilePath = JoinPath(state.testFolderPath, state.testFileName);
  detail::PublishLeftBehind(state.testFilePath);

  platform::DiskSpace room;
  if (const platform::Status queried = state.folder->QueryDiskSpace(room); !queried) {
    detail::NoteCause(queried.error(), state.testFolderPath);
    Fail(context, context.msgDiskCapacityError.Get());
    return;
  }
  if (room.availableBytes < state.testSizeBytes) {
    Fail(context, context.msgDiskCapacityError.Get());
    return;
  }

  if (!ProbeWritability(context)) return;
  if (!detail::CheckRunIoMode(context)) return;

  state.testBuffer = Files().AllocateBuffer(detail::SEQUENTIAL_BLOCK_SIZE);
  if (state.testBuffer == nullptr) {
    Fail(context, "Failed VirtualAlloc().");
    return;
  }
  FillTestBuffer(state.testBuffer, context.testDataMode.load());

  detail::PostStatus(context, "Preparing...");
  WriteTestFile(context);
}

void CleanUpTestFile(BenchmarkContext& context) {
  auto& state = State();
  if (state.testBuffer != nullptr) {
    Files().FreeBuffer(state.testBuffer, detail::SEQUENTIAL_BLOCK_SIZE);
    state.testBuffer = nullptr;
  }
  if (state.folder) {
    // What cannot be removed stays on the drive, up to the test size, and
    // takes the room of every later run: the user must learn where it is.
    std::string left;
    if (state.fileCreated) {
      const platform::Status deleted = state.folder->DeleteFile();
      if (deleted) {
        state.fileCreated = false;
      } else {
        left = context.msgFileNotRemoved.Get() + "\n" +
               detail::CauseLine(context, deleted.error(), state.testFilePath);
      }
    }
    const platform::Status removed = state.folder->Remove();
    if (!removed && left.empty()) {
      left = context.msgFolderNotRemoved.Get() + "\n" +
             detail::CauseLine(context, removed.error(), state.testFolderPath);
    }
    state.folder.reset();
    state.fileCreated = false;
    if (!left.empty() && context.window != nullptr) {
      context.window->ShowMessageBox(left, GetEngineServices().appName);
    }
  }
  detail::PublishLeftBehind({});
  if (context.window != nullptr) {
    BenchMessage status;
    status.id = WM_BENCH_STATUS;
    status.mode = TestDataModeText(context.testDataMode.load());
    context.window->PostBenchMessage(std::move(status));
    BenchMessage done;
    done.id = WM_BENCH_DONE;
    context.window->PostBenchMessage(std::move(done));
  }
  context.running.store(0, std::memory_order_release);
  context.worker.store(nullptr, std::memory_order_release);
}

}  // namespace vqx::bench
