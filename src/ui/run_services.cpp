/*
 * Holds the replaceable sources behind the window's runs, drive list and document opening. Each
 * sits in a function-local static, built on first use; a wrapper calls the function that was set,
 * if there is one, and otherwise goes to the platform. The listed drive table stands apart:
 * SetTable replaces it, and runs look letters up in it instead of reading the system's drives
 * again, with a mutex between the two.
 */
#include "ui/run_services.h"

#include <utility>

#include "bench/run_request.h"
#include "bench/pass_length.h"
#include "platform/shell_open.h"

namespace vqx::ui {
namespace {

WorkerStarter& Starter() {
  static WorkerStarter starter;
  return starter;
}
DriveTableSource& Drives() {
  static DriveTableSource drives;
  return drives;
}
DiskSpaceSource& Space() {
  static DiskSpaceSource space;
  return space;
}
DocumentOpener& Opener() {
  static DocumentOpener opener;
  return opener;
}

bench::RunServices& Services() {
  static bench::RunServices services;
  return services;
}

}  // namespace

void SetRunServices(const bench::RunServices& services) {
  Services() = services;
}
// A reference to the stored object: StartRun copies it before adding its own random source, so the
// stored services stay as they were set.
const bench::RunServices& RunServicesOfWindow() {
  return Services();
}

void SetWorkerStarter(WorkerStarter starter) {
  Starter() = std::move(starter);
}
void SetDriveSources(DriveTableSource drives, DiskSpaceSource space) {
  Drives() = std::move(drives);
  Space() = std::move(space);
}
void SetDocumentOpener(DocumentOpener opener) {
  Opener() = std::move(opener);
}

platform::WorkerThread* StartWorker(std::function<void()> work) {
  if (Starter()) return Starter()(std::move(work));
  return platform::BeginWorkerThread(std::move(work));
}

std::vector<platform::Drive> ReadDriveTable() {
  if (Drives()) return Drives()();
  return platform::ListDrives();
}

std::optional<platform::DiskSpace> QueryDiskSpace(const std::string& path) {
  if (Space()) return Space()(path);
  return platform::SystemFileService().QueryDiskSpace(path);
}

bool OpenDocument(const std::string& path, std::function<void(bool opened)> finished) {
  if (Opener()) {
    const bool opened = Opener()(path);
    // A false answer reaches the caller only as the return value; the callback does not run then.
    if (opened && finished) finished(true);
    return opened;
  }
  return platform::OpenWithDefaultProgram(path, std::move(finished));
}

void ListedDriveLocator::SetTable(std::vector<platform::Drive> table) {
  std::lock_guard lock(mutex_);
  table_ = std::move(table);
}

// Takes no lock itself: Locate locks mutex_, which is not recursive.
std::optional<std::string> ListedDriveLocator::TestLocation(char letter) {
  auto location = Locate(letter);
  if (!location) return std::nullopt;
  return location->folder;
}

std::optional<platform::DriveLocator::Location> ListedDriveLocator::Locate(char letter) {
  std::lock_guard lock(mutex_);
  for (const platform::Drive& drive : table_) {
    if (drive.letter == letter) {
      // A listed drive without a test folder ends the search and gives the same answer as an
      // unlisted letter.
      if (drive.testLocation.empty()) return std::nullopt;
      return Location{drive.testLocation, drive.testLocationId};
    }
  }
  return std::nullopt;
}

ListedDriveLocator& ListedDrives() {
  static ListedDriveLocator locator;
  return locator;
}

uint32_t PassLengthFromText(const char* text) {
  if (text == nullptr) return bench::DEFAULT_PASS_MS;
  return bench::ParsePassMs(text).value_or(bench::DEFAULT_PASS_MS);
}

}  // namespace vqx::ui
