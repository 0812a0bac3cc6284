#pragma once
// What a run is asked to do, as a plain value: both front ends build one from
// their own input (the page's selects, vqx-cli's options) and hand it over.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "bench/io_mode.h"
#include "i18n/program_texts.h"
#include "platform/drive_table.h"

namespace vqx::bench {

inline constexpr uint32_t DEFAULT_PASS_MS = 6000;

// Test data pattern: 0 random bytes, 1 all 0x00, 2 all 0xFF; other values act as 0.
using TestDataMode = int32_t;

// Where the run makes its own folder.
struct RunLocation {
  std::string folder;  // empty: the drive has no folder the run may use
  // The file system the folder was on when it was chosen; the run makes its
  // folder only while it is still there. Absent: no check.
  std::optional<platform::FileSystemId> listed;
  char letter = '?';  // the drive's letter: only a label in texts
};

struct RunSpec {
  RunLocation location;
  uint64_t sizeBytes = 0;  // a whole number of MiB; 0 is refused as an invalid size
  int32_t passes = 1;      // scored passes of each direction, after a warm-up
  uint32_t passLengthMs = DEFAULT_PASS_MS;
  TestDataMode dataMode = 0;
  IoMode ioMode = IO_MODE_CACHED;
  std::size_t test = 0;  // in BENCH_TESTS
};

// The texts a run shows, in the user's language. The first four come from
// the language files' oldest keys and have no English of their own here; the
// others start in English until a language replaces them (ApplyRunTexts).
struct RunTexts {
  std::string diskCapacityError;
  std::string diskCreateFileError;
  std::string diskWriteError;
  std::string diskReadError;
  std::string directIoError{i18n::English(i18n::Text::kDirectIoError)};
  std::string directIoInMemory{i18n::English(i18n::Text::kDirectIoInMemory)};
  std::string directIoAlignment{i18n::English(i18n::Text::kDirectIoAlignment)};
  std::string testSizeInvalid{i18n::English(i18n::Text::kTestSizeInvalid)};
  std::string leftoverRemoved{i18n::English(i18n::Text::kLeftoverRemoved)};
  std::string fileNotRemoved{i18n::English(i18n::Text::kFileNotRemoved)};
  std::string folderNotRemoved{i18n::English(i18n::Text::kFolderNotRemoved)};
  std::string driveNotAnswering{i18n::English(i18n::Text::kDriveNotAnswering)};
  std::string notListedFileSystem{i18n::English(i18n::Text::kNotListedFileSystem)};
  std::string replacedByOther{i18n::English(i18n::Text::kReplacedByOther)};
};

// Which text of the language files each of those English-backed fields holds.
struct RunTextKey {
  i18n::Text text;
  std::string RunTexts::*field;
};
inline const RunTextKey RUN_TEXT_KEYS[] = {
    {i18n::Text::kDirectIoError, &RunTexts::directIoError},
    {i18n::Text::kDirectIoInMemory, &RunTexts::directIoInMemory},
    {i18n::Text::kDirectIoAlignment, &RunTexts::directIoAlignment},
    {i18n::Text::kTestSizeInvalid, &RunTexts::testSizeInvalid},
    {i18n::Text::kLeftoverRemoved, &RunTexts::leftoverRemoved},
    {i18n::Text::kFileNotRemoved, &RunTexts::fileNotRemoved},
    {i18n::Text::kFolderNotRemoved, &RunTexts::folderNotRemoved},
    {i18n::Text::kDriveNotAnswering, &RunTexts::driveNotAnswering},
    {i18n::Text::kNotListedFileSystem, &RunTexts::notListedFileSystem},
    {i18n::Text::kReplacedByOther, &RunTexts::replacedByOther},
};

// Sets every field of RUN_TEXT_KEYS to what `lookup` gives for its text: the
// front ends pass their language's lookup (with its English fallback).
template <typename Lookup>
void ApplyRunTexts(RunTexts& texts, Lookup&& lookup) {
  for (const RunTextKey& key : RUN_TEXT_KEYS) texts.*key.field = lookup(key.text);
}

}  // namespace vqx::bench
