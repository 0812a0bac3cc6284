// Preparation and clean-up of the run's test folder and file.
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "bench/engine.h"
#include "bench/pass_protocol.h"
#include "bench/run.h"

namespace vqx::bench {
namespace {

using detail::FormatText;

constexpr uint64_t GB_FORM_THRESHOLD = 0x200000000ull;  // 8 GiB
constexpr int FOLDER_ATTEMPTS = 16;
constexpr uint64_t MAX_TEST_SIZE_MB = 0xFFFFFFFFull;
// The probe: the UTF-16 text "123" with its terminating zero.
constexpr unsigned char PROBE_BYTES[8] = {0x31, 0, 0x32, 0, 0x33, 0, 0, 0};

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

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// A run killed outright (or a machine that lost power) leaves its folder and
// a file of up to the test size; on a small drive every later run would then
// fail for want of room.
void Run::RemoveLeftovers() {
  const std::vector<std::string> removed =
      files_->RemoveLeftoverFolders(spec_.location.folder, IsTestFolderName, IsTestFileName);
  if (removed.empty()) return;
  std::string text;
  for (const std::string& folder : removed) {
    if (!text.empty()) text += '\n';
    text += i18n::FillIn(texts_.leftoverRemoved, {folder});
  }
  observer_.OnNotice(text);
}

// Creates a folder of this run's own, never one that exists already. When the
// name is taken, the next clock reading (or, within the same millisecond, the
// next number) names the next try.
bool Run::CreateFolder() {
  const RunLocation& location = spec_.location;
  uint32_t stamp = clock_->NowMs();
  std::error_code cause;
  std::string causePath = location.folder;
  for (int attempt = 0; attempt < FOLDER_ATTEMPTS; ++attempt) {
    if (attempt > 0) {
      const uint32_t next = clock_->NowMs();
      stamp = static_cast<int32_t>(next - stamp) > 0 ? next : stamp + 1;
    }
    const std::string name = FormatText("VeskQuarrim%08X", stamp);
    auto folder = files_->CreateTestFolder(location.folder, name, location.listed);
    if (folder) {
      folderPath_ = folder->Path();
      // The run's own folder sits right inside the location.
      const std::size_t slash = folderPath_.rfind('/');
      if (slash != std::string::npos) result_.location = folderPath_.substr(0, slash == 0 ? 1 : slash);
      folder_ = folder.Take();
      leftBehind_.Set(folderPath_);
      return true;
    }
    cause = folder.error();
    if (cause != std::errc::file_exists) break;
    causePath = JoinPath(location.folder, name);  // every name was taken
  }
  NoteCause(cause, causePath);
  Fail(texts_.diskCreateFileError);
  return false;
}

void Run::FillBuffer() {
  auto* bytes = static_cast<unsigned char*>(buffer_);
  if (spec_.dataMode == 2) {
    std::memset(bytes, 0xFF, SEQUENTIAL_BLOCK_SIZE);
  } else if (spec_.dataMode == 1) {
    std::memset(bytes, 0x00, SEQUENTIAL_BLOCK_SIZE);
  } else {
    for (uint32_t i = 0; i < SEQUENTIAL_BLOCK_SIZE; i += 2) {
      const auto value = static_cast<unsigned char>(NextRandom() & 0xFFu);
      bytes[i] = value;
      bytes[i + 1] = value;
    }
  }
}

// Creates the test file in the run's folder; on failure shows the create-file text.
std::unique_ptr<platform::File> Run::CreateTestFile(platform::IoMode io) {
  auto file = folder_->CreateFile(fileName_, platform::AccessHint::Sequential, io);
  if (!file) {
    NoteCause(file.error(), filePath_);
    Fail(texts_.diskCreateFileError);
    return nullptr;
  }
  fileCreated_ = true;
  return file.Take();
}

// Creates the test file, writes the probe, closes and deletes it again.
bool Run::ProbeWritability() {
  // Eight bytes from a static array can never go past the cache.
  auto probe = CreateTestFile(platform::IoMode::Cached);
  if (!probe) return false;
  platform::Status written = probe->Write(PROBE_BYTES, sizeof PROBE_BYTES);
  (void)probe->Close();
  probe.reset();
  if (folder_->DeleteFile()) fileCreated_ = false;
  if (!written) {
    NoteCause(written.error(), filePath_);
    Fail(texts_.diskWriteError);
    return false;
  }
  return true;
}

// Writes the test file block by block. Returns false when it failed or was stopped.
bool Run::WriteTestFile() {
  auto file = CreateTestFile(FileIoMode());
  if (!file) return false;
  platform::Status written;
  for (uint64_t block = 0; block < SequentialBlocks(); ++block) {
    if (!Going()) {
      (void)file->Close();
      return false;  // a stop: no message
    }
    // A failed block leaves the file short; nothing after it can mend that.
    written = file->Write(buffer_, SEQUENTIAL_BLOCK_SIZE);
    if (!written) break;
    preparedBytes_.store((block + 1) * SEQUENTIAL_BLOCK_SIZE, std::memory_order_relaxed);
  }
  // In direct mode the reads must find the file on the drive, its size and
  // blocks included, not in the journal's or the cache's keeping.
  if (written && FileIoMode() == platform::IoMode::Direct) written = file->Flush();
  const platform::Status closed = file->Close();
  if (written && !closed) written = closed;
  if (!written) {
    NoteCause(written.error(), filePath_);
    Fail(texts_.diskWriteError);
    return false;
  }
  return true;
}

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

void Run::Prepare() {
  const char letter = spec_.location.letter;
  const std::string& location = spec_.location.folder;
  if (!location.empty()) RemoveLeftovers();
  const auto space = location.empty() ? std::nullopt : files_->QueryDiskSpace(location);
  if (!location.empty()) driveLabel_ = FormatText("%c: ", letter) + location;
  result_.capacity = space ? FormatDriveCapacity(letter, space->totalBytes, space->freeBytes)
                           : FormatText("%c: -", letter);

  if (spec_.sizeBytes == 0 || spec_.sizeBytes % (1u << 20) != 0) {
    Fail(texts_.testSizeInvalid);
    return;
  }
  if (location.empty()) {
    Fail(texts_.diskCreateFileError);
    return;
  }

  if (!CreateFolder()) return;
  fileName_ = FormatText("VeskQuarrim%08X.tmp", clock_->NowMs());
  filePath_ = JoinPath(folderPath_, fileName_);
  leftBehind_.Set(filePath_);

  platform::DiskSpace room;
  if (const platform::Status queried = folder_->QueryDiskSpace(room); !queried) {
    NoteCause(queried.error(), folderPath_);
    Fail(texts_.diskCapacityError);
    return;
  }
  if (room.availableBytes < spec_.sizeBytes) {
    Fail(texts_.diskCapacityError);
    return;
  }

  if (!ProbeWritability()) return;
  if (!CheckIoMode()) return;

  buffer_ = files_->AllocateBuffer(SEQUENTIAL_BLOCK_SIZE);
  if (buffer_ == nullptr) {
    Fail(BUFFER_ALLOCATION_FAILED_TEXT);
    return;
  }
  FillBuffer();

  PostStatus("Preparing...");
  WriteTestFile();
}

void Run::CleanUp() {
  if (buffer_ != nullptr) {
    files_->FreeBuffer(buffer_, SEQUENTIAL_BLOCK_SIZE);
    buffer_ = nullptr;
  }
  if (folder_) {
    // What cannot be removed stays on the drive, up to the test size, and
    // takes the room of every later run: the user must learn where it is.
    RunFailure left;
    if (fileCreated_) {
      const platform::Status deleted = folder_->DeleteFile();
      if (deleted) {
        fileCreated_ = false;
      } else {
        left = FailureOf(texts_.fileNotRemoved, deleted.error(), filePath_);
      }
    }
    const platform::Status removed = folder_->Remove();
    if (!removed && left.text.empty()) {
      left = FailureOf(texts_.folderNotRemoved, removed.error(), folderPath_);
    }
    folder_.reset();
    fileCreated_ = false;
    if (!left.text.empty()) observer_.OnFailure(left);
  }
  leftBehind_.Set({});
}

}  // namespace vqx::bench
