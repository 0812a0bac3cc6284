// Preparation and clean-up of the run's test folder and file.
#include <cstring>
#include <optional>

#include "bench/engine_state.h"
#include "bench/pass_protocol.h"

namespace vqx::bench {
namespace {

using detail::EngineClock;
using detail::Fail;
using detail::Files;
using detail::FormatText;
using detail::State;

// Drives of this size and above are shown in GB, smaller ones in MB.
constexpr uint64_t GB_FORM_THRESHOLD = 0x200000000ull;  // 8 GiB
constexpr int FOLDER_ATTEMPTS = 16;
// The largest 32-bit number; shifted left by 20 it stays below 2^52, so the size in bytes fits its
// 64 bits.
constexpr uint64_t MAX_TEST_SIZE_MB = 0xFFFFFFFFull;
// The probe: the UTF-16 text "123" with its terminating zero.
constexpr unsigned char PROBE_BYTES[8] = {0x31, 0, 0x32, 0, 0x33, 0, 0, 0};

// A folder that ends in a slash gets no second one: "/" and "a" give "/a", "/mnt" and "a" give
// "/mnt/a".
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Creates a folder of this run's own, never one that exists already. When the
// name is taken, the next clock reading (or, within the same millisecond, the
// next number) names the next try.
bool CreateTestFolder(BenchmarkContext& context, const std::string& location) {
  auto& state = State();
  uint32_t stamp = EngineClock().NowMs();
  for (int attempt = 0; attempt < FOLDER_ATTEMPTS; ++attempt) {
    if (attempt > 0) {
      const uint32_t next = EngineClock().NowMs();
      // The signed difference keeps working when the 32-bit clock wraps: from FFFFFFFF to 00000003
      // it is 4, so the new reading is taken. With stamp at 101 and the clock still at 100 it is
      // -1, so 102 is tried and not 101 again.
      stamp = static_cast<int32_t>(next - stamp) > 0 ? next : stamp + 1;
    }
    const std::string folder = JoinPath(location, FormatText("VeskQuarrim%08X", stamp));
    const platform::CreateDirResult result = Files().CreateDirectory(folder);
    if (result == platform::CreateDirResult::Created) {
      // Path and flag are set together, because CleanUpTestFile removes this path only when the
      // flag says the run made it.
      state.testFolderPath = folder;
      state.folderCreated = true;
      return true;
    }
    // Only a taken name is worth another try; a folder that cannot be created would fail under the
    // next name too. Running out of attempts ends in the same message.
    if (result == platform::CreateDirResult::Failed) break;
  }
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
    // Each random byte fills two neighbouring places, so a block needs half as many NextRandom
    // calls as it has bytes. The index i + 1 stays inside the buffer because the block size is
    // even.
    for (uint32_t i = 0; i < detail::SEQUENTIAL_BLOCK_SIZE; i += 2) {
      const auto value = static_cast<unsigned char>(NextRandom() & 0xFFu);
      bytes[i] = value;
      bytes[i + 1] = value;
    }
  }
}

// Creates the test file, writes the probe, closes and deletes it again.
bool ProbeWritability(BenchmarkContext& context) {
  auto& state = State();
  auto probe = Files().Open(state.testFilePath, platform::OpenMode::CreateNew,
                            platform::AccessHint::Sequential);
  if (!probe) {
    Fail(context, context.msgDiskCreateFileError.Get());
    return false;
  }
  // Set before the write, so that CleanUpTestFile still removes the file if the deletion below
  // does not succeed.
  state.fileCreated = true;
  const bool written = probe->Write(PROBE_BYTES, sizeof PROBE_BYTES);
  probe->Close();
  // The handle is let go before the deletion, and the deletion comes before the check of
  // `written`, so a failed write also leaves no probe behind. WriteTestFile creates its file at
  // this same path afterwards.
  probe.reset();
  if (Files().DeleteFile(state.testFilePath)) state.fileCreated = false;
  if (!written) {
    Fail(context, context.msgDiskWriteError.Get());
    return false;
  }
  return true;
}

// Writes the test file block by block. Returns false when it failed or was stopped.
bool WriteTestFile(BenchmarkContext& context) {
  auto& state = State();
  auto file = Files().Open(state.testFilePath, platform::OpenMode::CreateNew,
                           platform::AccessHint::Sequential, detail::RunIoMode());
  if (!file) {
    Fail(context, context.msgDiskCreateFileError.Get());
    return false;
  }
  state.fileCreated = true;
  bool written = true;
  for (uint64_t block = 0; block < state.sequentialBlockCount; ++block) {
    // Asked before every block, so a stop waits for one block at most. The partly written file
    // keeps fileCreated set and is removed by CleanUpTestFile.
    if (!detail::IsRunning(context)) {
      file->Close();
      return false;  // a stop: no message
    }
    // A failed block leaves the file short; nothing after it can mend that.
    if (!file->Write(state.testBuffer, state.sequentialBlockSize)) {
      written = false;
      break;
    }
  }
  // In direct mode the reads must find the file on the drive, its size and
  // blocks included, not in the journal's or the cache's keeping.
  if (written && detail::RunIoMode() == platform::IoMode::Direct && !file->Flush()) written = false;
  // A delayed write error may show only at the close, so a failed close counts as a failed write.
  if (!file->Close()) written = false;
  if (!written) {
    Fail(context, context.msgDiskWriteError.Get());
    return false;
  }
  return true;
}

}  // namespace

std::string FormatDriveCapacity(char letter, uint64_t totalBytes, uint64_t freeBytes) {
  // More free than total bytes would wrap the unsigned subtraction; it counts as nothing used.
  const uint64_t used = freeBytes < totalBytes ? totalBytes - freeBytes : 0;
  const double percent =
      totalBytes == 0 ? 0.0 : static_cast<double>(used) / static_cast<double>(totalBytes) * 100.0;
  if (totalBytes >= GB_FORM_THRESHOLD) {
    // Shifting to MiB first and dividing by 1024 after keeps the decimals. Drive C with 16 GiB in
    // total and 4 GiB free gives "C: 75.0% (12.0/16.0 GB)".
    return FormatText("%c: %.1f%% (%.1f/%.1f GB)", letter, percent,
                      static_cast<double>(used >> 20) / 1024.0,
                      static_cast<double>(totalBytes >> 20) / 1024.0);
  }
  return FormatText("%c: %.1f%% (%.1f/%.1f MB)", letter, percent,
                    static_cast<double>(used >> 10) / 1024.0,
                    static_cast<double>(totalBytes >> 10) / 1024.0);
}

std::optional<uint64_t> ParseTestSizeBytes(const std::string& text) {
  // Ten digits are enough for the largest size allowed, 4294967295, and keep the sum below far
  // from overflowing. "64" gives 67,108,864 bytes; "0", "-1" and "1.5" give nothing.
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
  // Clears the paths and flags of the run before, so that a return before the folder is made
  // leaves CleanUpTestFile nothing to delete.
  state = detail::EngineState{};

  const char letter = context.testDrive.empty() ? '?' : context.testDrive[0];
  const std::optional<std::string> location =
      context.testDrive.empty() ? std::nullopt : detail::Drives().TestLocation(letter);
  const auto space = location ? Files().QueryDiskSpace(*location) : std::nullopt;
  // Set before the size and folder are checked, so the capacity is shown even when the run is then
  // refused. Without a drive letter it reads "?: -".
  context.driveCapacityText.Set(
      space ? FormatDriveCapacity(letter, space->totalBytes, space->freeBytes)
            : FormatText("%c: -", letter));

  // The index counts from 0: index 4 means 5 passes.
  state.passCount = context.testNumberIndex + 1;
  const std::optional<uint64_t> size = ParseTestSizeBytes(context.testSizeText);
  if (!size) {
    Fail(context, "Invalid test size.");
    return;
  }
  state.testSizeBytes = *size;
  // The parsed size is a whole number of MiB, so the shift drops nothing: 100 MB make 100 blocks.
  state.sequentialBlockCount = *size >> 20;
  state.sequentialBlockSize = detail::SEQUENTIAL_BLOCK_SIZE;
  if (!location || location->empty()) {
    Fail(context, context.msgDiskCreateFileError.Get());
    return;
  }

  if (!CreateTestFolder(context, *location)) return;
  state.testFilePath =
      JoinPath(state.testFolderPath, FormatText("VeskQuarrim%08X.tmp", EngineClock().NowMs()));

  // Asked of the new folder itself, where the file will be; a query without an answer counts as
  // too little room.
  const auto room = Files().QueryDiskSpace(state.testFolderPath);
  if (!room || room->availableBytes < state.testSizeBytes) {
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
  // The result is not needed here: a failure has been reported already, and RunWorker's tests each
  // ask IsRunning before they start.
  WriteTestFile(context);
}

// Undoes whatever PrepareTestFile got done, going by the pointer and the two flags, so it suits a
// run that ended at any step. The file goes before the folder, since a directory must be empty to
// be removed.
void CleanUpTestFile(BenchmarkContext& context) {
  auto& state = State();
  if (state.testBuffer != nullptr) {
    Files().FreeBuffer(state.testBuffer, detail::SEQUENTIAL_BLOCK_SIZE);
    state.testBuffer = nullptr;
  }
  if (state.fileCreated) {
    Files().DeleteFile(state.testFilePath);
    state.fileCreated = false;
  }
  if (state.folderCreated) {
    Files().RemoveDirectory(state.testFolderPath);
    state.folderCreated = false;
  }
  if (context.window != nullptr) {
    BenchMessage status;
    status.id = WM_BENCH_STATUS;
    status.mode = TestDataModeText(context.testDataMode.load());
    context.window->PostBenchMessage(std::move(status));
    BenchMessage done;
    done.id = WM_BENCH_DONE;
    context.window->PostBenchMessage(std::move(done));
  }
  // Released after the clean-up, so a thread that reads this 0 with acquire order also sees the
  // buffer, file and folder dealt with.
  context.running.store(0, std::memory_order_release);
  context.worker.store(nullptr, std::memory_order_release);
}

}  // namespace vqx::bench
