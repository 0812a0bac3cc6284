#pragma once
// The texts of the program's newer parts (the I/O mode, the drive's share of
// a result, the main page's headings, the details and manual windows, the
// engine's notices about its test folder), each with its section, its key and
// the program's own English. A language file written before a part existed
// lacks its keys, so every one of these texts falls back to the English file
// and then to the English here: the window never shows an empty text.
//
// This table is the one list of them: the window, the engine and vqx-cli look
// them up only through a `Text`, and the test of the shipped language files
// holds every file to the whole table. A new text goes in here, in
// English.lang and in every other language file.
//
// Values may hold %1 ... %9, which FillIn replaces; a translation keeps the
// placeholders of the English text (in any order).

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vqx::i18n {

enum class Text : int {
  // Menu
  kEditDetails,
  kIoCached,
  kIoDirect,
  kFileSaveImage,
  // Message: the engine's failures, notices and second lines
  kDirectIoError,
  kDirectIoInMemory,
  kDirectIoAlignment,
  kTestSizeInvalid,
  kLeftoverRemoved,
  kFileNotRemoved,
  kFolderNotRemoved,
  kDriveNotAnswering,
  kNotListedFileSystem,
  kReplacedByOther,
  kUringUnavailable,
  kPictureNotSaved,
  kPictureNotTaken,
  kHistoryNotAdded,
  kHistoryNewer,
  kHistoryNotDatabase,
  kHistoryBusy,
  kHistoryNotSent,
  // Title: the scores' tooltips
  kDriveShare,
  kDriveShareUnknown,
  kMostlyFromMemory,
  // Main: the main page and the window title
  kReadHead,
  kWriteHead,
  kSpeedUnit,
  kCommentHint,
  kDirectMode,
  // ABOUT and Manual
  kManualLink,
  kManualTitle,
  // Picture: File > Save Image
  kPictureTitle,
  kPictureFileType,
  // Details
  kDetailsTitle,
  kNoRun,
  kTimeAxis,
  kSpeedAxis,
  kRead,
  kWrite,
  kWarmUp,
  kLatency,
  kResult,
  kMin,
  kMax,
  kMean,
  kTestSequential,
  kTestRandom512KB,
  kTestRandom4KB,
  kTestRandom4KB32QD,
  kSettingTestSize,
  kSettingPasses,
  kSettingPassLength,
  kSettingTestData,
  kSettingRandom,
  kSettingIoMode,
  kSettingCached,
  kSettingDirect,
  kSettingDrive,
  kSettingStarted,
  // History: the menu entry, the history window, the scores' tooltips
  kEditHistory,
  kHistoryTitle,
  kHistoryEmpty,
  kHistoryUnreadable,
  kHistoryDate,
  kHistoryDrive,
  kHistoryMode,
  kHistorySize,
  kHistoryStopped,
  kHistoryCompare,
  kHistoryAgainst,
  kHistoryChange,
  kHistoryOneRun,
  kHistoryDelete,
  kHistoryDeleteAsk,
  kHistoryKeep,
  kHistoryDeleteFailed,
  kHistoryExport,
  kHistoryExportTitle,
  kHistoryCsvType,
  kHistoryExportFailed,
  kHistoryExported,
  kScoreChange,
  // Device: which device a drive is (Details, the drive list's tooltips)
  kSettingDevice,
  kDeviceModelUnknown,
  kDeviceRotational,
  kDeviceNonRotational,
  kDeviceInMemory,
  kDeviceNetwork,
  kDeviceFuse,
  kDeviceNoBlockDevice,
  kDeviceUnknown,
  kCount
};

struct ProgramText {
  Text id;
  const char* section;
  const char* key;
  const char* english;
};

inline constexpr ProgramText PROGRAM_TEXTS[] = {
    {Text::kEditDetails, "Menu", "EDIT_DETAILS", "&Details"},
    {Text::kIoCached, "Menu", "IO_CACHED", "&Cached I/O"},
    {Text::kIoDirect, "Menu", "IO_DIRECT", "Direct &I/O"},
    {Text::kFileSaveImage, "Menu", "FILE_SAVE_IMAGE", "&Save Image..."},

    {Text::kDirectIoError, "Message", "DIRECT_IO_ERROR", "This drive does not support direct I/O."},
    {Text::kDirectIoInMemory, "Message", "DIRECT_IO_IN_MEMORY",
     "The file system keeps its files in memory: %1"},
    {Text::kDirectIoAlignment, "Message", "DIRECT_IO_ALIGNMENT",
     "Direct transfers must be multiples of %1 bytes: %2"},
    {Text::kTestSizeInvalid, "Message", "TEST_SIZE_INVALID", "Invalid test size."},
    {Text::kLeftoverRemoved, "Message", "LEFTOVER_REMOVED",
     "Removed a test folder left by an earlier run: %1"},
    {Text::kFileNotRemoved, "Message", "FILE_NOT_REMOVED", "The test file could not be removed."},
    {Text::kFolderNotRemoved, "Message", "FOLDER_NOT_REMOVED",
     "The test folder could not be removed."},
    {Text::kDriveNotAnswering, "Message", "DRIVE_NOT_ANSWERING",
     "The drive does not answer; the run ended without removing %1"},
    {Text::kNotListedFileSystem, "Message", "NOT_LISTED_FILE_SYSTEM",
     "Not on the file system the drive list showed"},
    {Text::kReplacedByOther, "Message", "REPLACED_BY_OTHER",
     "Replaced by something the run did not create"},
    {Text::kUringUnavailable, "Message", "URING_UNAVAILABLE",
     "io_uring is not available on this system (VQX_ASYNC=uring allows no fallback)."},
    {Text::kPictureNotSaved, "Message", "PICTURE_NOT_SAVED", "The picture could not be saved."},
    {Text::kPictureNotTaken, "Message", "PICTURE_NOT_TAKEN",
     "The window could not be captured for the picture."},
    {Text::kHistoryNotAdded, "Message", "HISTORY_NOT_ADDED",
     "The run could not be added to the history."},
    {Text::kHistoryNewer, "Message", "HISTORY_NEWER",
     "Written by a newer version of the program (read only)"},
    {Text::kHistoryNotDatabase, "Message", "HISTORY_NOT_DATABASE", "Not a history file"},
    {Text::kHistoryBusy, "Message", "HISTORY_BUSY", "Locked by another program for too long"},
    {Text::kHistoryNotSent, "Message", "HISTORY_NOT_SENT",
     "The run could not be sent to the history server. It is kept in this computer's history "
     "and sent with the next run."},

    {Text::kDriveShare, "Title", "DRIVE_SHARE", "Drive share: %1 %"},
    {Text::kDriveShareUnknown, "Title", "DRIVE_SHARE_UNKNOWN", "Drive share: unknown"},
    {Text::kMostlyFromMemory, "Title", "MOSTLY_FROM_MEMORY", "%1 (served mostly from memory)"},

    {Text::kReadHead, "Main", "READ", "Read"},
    {Text::kWriteHead, "Main", "WRITE", "Write"},
    {Text::kSpeedUnit, "Main", "SPEED_UNIT", "MB/s"},
    {Text::kCommentHint, "Main", "COMMENT", "Comment for the report"},
    {Text::kDirectMode, "Main", "DIRECT_MODE", "<Direct>"},

    {Text::kManualLink, "ABOUT", "MANUAL", "User's manual"},
    {Text::kManualTitle, "Manual", "WindowTitle", "VeskQuarrimX - Help"},

    {Text::kPictureTitle, "Picture", "WindowTitle", "Save the result as a picture"},
    {Text::kPictureFileType, "Picture", "FILE_TYPE", "PNG image"},

    {Text::kDetailsTitle, "Details", "WindowTitle", "Details of the last run"},
    {Text::kNoRun, "Details", "NO_RUN",
     "No results yet: the details of a run show here when it has finished."},
    {Text::kTimeAxis, "Details", "TIME_AXIS", "Time (s)"},
    {Text::kSpeedAxis, "Details", "SPEED_AXIS", "MB/s"},
    {Text::kRead, "Details", "READ", "Read"},
    {Text::kWrite, "Details", "WRITE", "Write"},
    {Text::kWarmUp, "Details", "WARM_UP", "warm-up (dashed)"},
    {Text::kLatency, "Details", "LATENCY", "Completion times of the 4 KB requests, best pass (µs)"},
    {Text::kResult, "Details", "RESULT", "Result"},
    {Text::kMin, "Details", "MIN", "min"},
    {Text::kMax, "Details", "MAX", "max"},
    {Text::kMean, "Details", "MEAN", "mean"},
    {Text::kTestSequential, "Details", "TEST_SEQ", "Sequential 1MiB"},
    {Text::kTestRandom512KB, "Details", "TEST_512K", "Random 512KB"},
    {Text::kTestRandom4KB, "Details", "TEST_4K", "Random 4KB QD1"},
    {Text::kTestRandom4KB32QD, "Details", "TEST_4KQD32", "Random 4KB QD32"},
    {Text::kSettingTestSize, "Details", "TEST_SIZE", "Test size"},
    {Text::kSettingPasses, "Details", "PASSES", "Passes"},
    {Text::kSettingPassLength, "Details", "PASS_LENGTH", "Pass length"},
    {Text::kSettingTestData, "Details", "TEST_DATA", "Test data"},
    {Text::kSettingRandom, "Details", "RANDOM", "Random"},
    {Text::kSettingIoMode, "Details", "IO_MODE", "I/O mode"},
    {Text::kSettingCached, "Details", "CACHED", "Cached"},
    {Text::kSettingDirect, "Details", "DIRECT", "Direct"},
    {Text::kSettingDrive, "Details", "DRIVE", "Drive"},
    {Text::kSettingStarted, "Details", "STARTED", "Started"},

    {Text::kEditHistory, "Menu", "EDIT_HISTORY", "&History"},
    {Text::kHistoryTitle, "History", "WindowTitle", "History of runs"},
    {Text::kHistoryEmpty, "History", "EMPTY",
     "No runs in the history yet: every finished run is kept here."},
    {Text::kHistoryUnreadable, "History", "UNREADABLE", "The history could not be opened."},
    {Text::kHistoryDate, "History", "DATE", "Date"},
    {Text::kHistoryDrive, "History", "DRIVE", "Drive"},
    {Text::kHistoryMode, "History", "MODE", "Mode"},
    {Text::kHistorySize, "History", "SIZE", "Size"},
    {Text::kHistoryStopped, "History", "STOPPED", "stopped"},
    {Text::kHistoryCompare, "History", "COMPARE", "Compare"},
    {Text::kHistoryAgainst, "History", "AGAINST", "against"},
    {Text::kHistoryChange, "History", "CHANGE", "Change"},
    {Text::kHistoryOneRun, "History", "ONE_RUN", "A comparison needs two runs."},
    {Text::kHistoryDelete, "History", "DELETE", "Delete"},
    {Text::kHistoryDeleteAsk, "History", "DELETE_ASK", "Delete the run of %1 from the history?"},
    {Text::kHistoryKeep, "History", "KEEP", "Keep"},
    {Text::kHistoryDeleteFailed, "History", "DELETE_FAILED",
     "The run could not be deleted from the history."},
    {Text::kHistoryExport, "History", "EXPORT", "Export as CSV"},
    {Text::kHistoryExportTitle, "History", "EXPORT_TITLE", "Export the history as CSV"},
    {Text::kHistoryCsvType, "History", "CSV_TYPE", "CSV file"},
    {Text::kHistoryExportFailed, "History", "EXPORT_FAILED", "The history could not be exported."},
    {Text::kHistoryExported, "History", "EXPORTED", "Exported to %1"},
    {Text::kScoreChange, "Title", "SCORE_CHANGE", "%1 % against %2"},

    {Text::kSettingDevice, "Device", "DEVICE", "Device"},
    {Text::kDeviceModelUnknown, "Device", "MODEL_UNKNOWN", "model unknown"},
    {Text::kDeviceRotational, "Device", "ROTATIONAL", "rotational"},
    {Text::kDeviceNonRotational, "Device", "NON_ROTATIONAL", "non-rotational"},
    {Text::kDeviceInMemory, "Device", "IN_MEMORY", "none: the files are kept in memory"},
    {Text::kDeviceNetwork, "Device", "NETWORK", "none: a network file system"},
    {Text::kDeviceFuse, "Device", "FUSE", "none: a FUSE file system"},
    {Text::kDeviceNoBlockDevice, "Device", "NO_BLOCK_DEVICE",
     "none: this file system has no block device"},
    {Text::kDeviceUnknown, "Device", "UNKNOWN", "unknown: the system does not say"},
};

// The table is indexed by its ids.
constexpr bool ProgramTextsInOrder() {
  if (std::size(PROGRAM_TEXTS) != static_cast<std::size_t>(Text::kCount)) return false;
  for (std::size_t i = 0; i < std::size(PROGRAM_TEXTS); ++i) {
    if (static_cast<std::size_t>(PROGRAM_TEXTS[i].id) != i) return false;
  }
  return true;
}
static_assert(ProgramTextsInOrder(), "one entry per Text, in the order of the enumeration");

constexpr const ProgramText& Entry(Text id) {
  return PROGRAM_TEXTS[static_cast<std::size_t>(id)];
}
constexpr const char* English(Text id) {
  return Entry(id).english;
}

// `text` with %1 ... %9 replaced by the arguments in that order; a placeholder
// without its argument, and any other '%', stay as they are.
inline std::string FillIn(std::string_view text, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const auto n = static_cast<std::size_t>(text[i + 1] - '1');
      if (n < args.size()) {
        out += *(args.begin() + n);
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The text of `id` in the file at `currentPath`, else in `defaultPath` (the
// English file), else the English above.
std::string ProgramTextOf(const std::string& currentPath, const std::string& defaultPath, Text id);

}  // namespace vqx::i18n
