#pragma once
// What run control, the drive selector and Help take from the system, each
// replaceable by a test: the worker thread, the drive table with its disk
// space, and opening a document. Also the drive table that the page lists,
// through which a run resolves the letter it was given.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bench/run.h"
#include "platform/drive_table.h"
#include "platform/file_service.h"
#include "platform/worker_thread.h"

namespace vqx::ui {

using WorkerStarter = std::function<platform::WorkerThread*(std::function<void()> work)>;
using DriveTableSource = std::function<std::vector<platform::Drive>()>;
using DiskSpaceSource = std::function<std::optional<platform::DiskSpace>(const std::string& path)>;
using DocumentOpener = std::function<bool(const std::string& path)>;

// The services of the window's runs (the system's by default; a test's
// doubles once set, until set back to {}).
void SetRunServices(const bench::RunServices& services);
const bench::RunServices& RunServicesOfWindow();

// Empty functions restore the system's: platform::BeginWorkerThread,
// platform::ListDrives, FileService::QueryDiskSpace, platform::OpenWithDefaultProgram.
void SetWorkerStarter(WorkerStarter starter);
void SetDriveSources(DriveTableSource drives, DiskSpaceSource space);
void SetDocumentOpener(DocumentOpener opener);

platform::WorkerThread* StartWorker(std::function<void()> work);
std::vector<platform::Drive> ReadDriveTable();
std::optional<platform::DiskSpace> QueryDiskSpace(const std::string& path);
// `finished`, when given, runs once on some thread with whether the desktop's
// program reported success (a test's opener: at once, when it answered true).
bool OpenDocument(const std::string& path, std::function<void(bool opened)> finished = {});

// The drive table as the page lists it. Runs resolve letters through it, so
// the folder a run uses is the one the list showed, even when file systems
// are mounted or unmounted after the list was built.
class ListedDriveLocator final : public platform::DriveLocator {
 public:
  void SetTable(std::vector<platform::Drive> table);
  std::optional<std::string> TestLocation(char letter) override;
  std::optional<Location> Locate(char letter) override;

 private:
  std::mutex mutex_;
  std::vector<platform::Drive> table_;
};
ListedDriveLocator& ListedDrives();

// The pass length for runs of the window: VQX_PASS_MS in milliseconds (1 to
// 3600000), else the default of 6000.
uint32_t PassLengthFromText(const char* text);

}  // namespace vqx::ui
