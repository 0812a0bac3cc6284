#pragma once
// The texts a run shows, in the user's language, and where both front ends
// take them from: the chosen language file, then English.lang, then the
// program's own English.

#include <string>

#include "i18n/program_texts.h"

namespace vqx::bench {

// The texts a run shows, in the user's language. The first four come from
// the language files' oldest keys and have no English of their own here; the
// others start in English until a language replaces them.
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
  std::string uringUnavailable{i18n::English(i18n::Text::kUringUnavailable)};
  // What the front ends say when the run could not be added to the history.
  std::string historyNotAdded{i18n::English(i18n::Text::kHistoryNotAdded)};
  std::string historyNewer{i18n::English(i18n::Text::kHistoryNewer)};
  std::string historyNotDatabase{i18n::English(i18n::Text::kHistoryNotDatabase)};
  std::string historyBusy{i18n::English(i18n::Text::kHistoryBusy)};
  std::string historyNotSent{i18n::English(i18n::Text::kHistoryNotSent)};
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
    {i18n::Text::kUringUnavailable, &RunTexts::uringUnavailable},
    {i18n::Text::kHistoryNotAdded, &RunTexts::historyNotAdded},
    {i18n::Text::kHistoryNewer, &RunTexts::historyNewer},
    {i18n::Text::kHistoryNotDatabase, &RunTexts::historyNotDatabase},
    {i18n::Text::kHistoryBusy, &RunTexts::historyBusy},
    {i18n::Text::kHistoryNotSent, &RunTexts::historyNotSent},
};

// Sets every field of RUN_TEXT_KEYS to what `lookup` gives for its text: the
// front ends pass their language's lookup (with its English fallback).
template <typename Lookup>
void ApplyRunTexts(RunTexts& texts, Lookup&& lookup) {
  for (const RunTextKey& key : RUN_TEXT_KEYS) texts.*key.field = lookup(key.text);
}

// Every text of a run from the language file at `languagePath`, then from
// `englishPath`, then the built-in English: a run never fails without words.
RunTexts LoadRunTexts(const std::string& languagePath, const std::string& englishPath);

}  // namespace vqx::bench
