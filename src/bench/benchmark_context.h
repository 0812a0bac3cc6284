#pragma once
// The record that the main window shares with the benchmark worker.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "bench/bench_window.h"
#include "bench/drive_share.h"
#include "bench/shared_text.h"
#include "i18n/program_texts.h"
#include "platform/worker_thread.h"

namespace vqx::bench {

inline constexpr int SCORE_COUNT = 8;

// Page element names of the eight scores, by index.
inline constexpr std::array<const char*, SCORE_COUNT> SCORE_NAMES = {
    "SequentialRead",  "SequentialWrite", "RandomRead512KB",   "RandomWrite512KB",
    "RandomRead4KB",   "RandomWrite4KB",  "RandomRead4KB32QD", "RandomWrite4KB32QD"};

// Test data pattern: 0 random bytes, 1 all 0x00, 2 all 0xFF; other values act as 0.
using TestDataMode = int32_t;

struct BenchmarkContext {
  BenchWindow* window = nullptr;
  // Non-null from the start of a worker until its clean-up: a run exists.
  std::atomic<platform::WorkerThread*> worker{nullptr};
  // 1 while the run shall go on.
  std::atomic<int32_t> running{0};
  // MB/s (1 MB/s = 1,000,000 bytes per second), indexed as SCORE_NAMES.
  std::array<std::atomic<double>, SCORE_COUNT> score{};

  // Copied from the page before a run starts; read by the worker.
  std::string testDrive;     // first character is the drive letter
  std::string testSizeText;  // test size in MB, decimal digits
  int32_t testNumberIndex = 0;  // passes = index + 1

  SharedText driveCapacityText;
  std::atomic<TestDataMode> testDataMode{0};
  // 0 cached, 1 direct (bench/io_mode.h); read when a worker starts.
  std::atomic<int32_t> ioMode{0};
  // What the drive served of each score, in SCORE_NAMES order.
  DriveShareTable driveShare;

  SharedText msgDiskCapacityError;
  SharedText msgDiskWriteError;
  SharedText msgDiskReadError;
  SharedText msgDiskCreateFileError;
  SharedText msgStopBenchmark;

  // The engine's texts beyond the five above, in English until a language
  // replaces them (ApplyEngineTexts).
  SharedText msgDirectIoError{i18n::English(i18n::Text::kDirectIoError)};
  SharedText msgDirectIoInMemory{i18n::English(i18n::Text::kDirectIoInMemory)};
  SharedText msgDirectIoAlignment{i18n::English(i18n::Text::kDirectIoAlignment)};
  SharedText msgTestSizeInvalid{i18n::English(i18n::Text::kTestSizeInvalid)};
  SharedText msgLeftoverRemoved{i18n::English(i18n::Text::kLeftoverRemoved)};
  SharedText msgFileNotRemoved{i18n::English(i18n::Text::kFileNotRemoved)};
  SharedText msgFolderNotRemoved{i18n::English(i18n::Text::kFolderNotRemoved)};
  SharedText msgDriveNotAnswering{i18n::English(i18n::Text::kDriveNotAnswering)};
  SharedText msgNotListedFileSystem{i18n::English(i18n::Text::kNotListedFileSystem)};
  SharedText msgReplacedByOther{i18n::English(i18n::Text::kReplacedByOther)};
};

// Which text of the language files each of those fields holds.
struct EngineText {
  i18n::Text text;
  SharedText BenchmarkContext::*field;
};
inline constexpr EngineText ENGINE_TEXTS[] = {
    {i18n::Text::kDirectIoError, &BenchmarkContext::msgDirectIoError},
    {i18n::Text::kDirectIoInMemory, &BenchmarkContext::msgDirectIoInMemory},
    {i18n::Text::kDirectIoAlignment, &BenchmarkContext::msgDirectIoAlignment},
    {i18n::Text::kTestSizeInvalid, &BenchmarkContext::msgTestSizeInvalid},
    {i18n::Text::kLeftoverRemoved, &BenchmarkContext::msgLeftoverRemoved},
    {i18n::Text::kFileNotRemoved, &BenchmarkContext::msgFileNotRemoved},
    {i18n::Text::kFolderNotRemoved, &BenchmarkContext::msgFolderNotRemoved},
    {i18n::Text::kDriveNotAnswering, &BenchmarkContext::msgDriveNotAnswering},
    {i18n::Text::kNotListedFileSystem, &BenchmarkContext::msgNotListedFileSystem},
    {i18n::Text::kReplacedByOther, &BenchmarkContext::msgReplacedByOther},
};

// Sets every field of ENGINE_TEXTS to what `lookup` gives for its text: the
// front ends pass their language's lookup (with its English fallback).
template <typename Lookup>
void ApplyEngineTexts(BenchmarkContext& context, Lookup&& lookup) {
  for (const EngineText& entry : ENGINE_TEXTS) (context.*entry.field).Set(lookup(entry.text));
}

}  // namespace vqx::bench
