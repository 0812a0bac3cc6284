#include "ui/run_services.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "bench/engine.h"
#include "platform/shell_open.h"

namespace vqx::ui {
namespace {

constexpr unsigned long MAX_PASS_MS = 3600000;  // one hour, as vqx-cli allows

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

}  // namespace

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

platform::WorkerThread* StartWorker(platform::WorkerEntry entry, void* parameter) {
  if (Starter()) return Starter()(entry, parameter);
  return platform::BeginWorkerThread(entry, parameter);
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
    if (opened && finished) finished(true);
    return opened;
  }
  return platform::OpenWithDefaultProgram(path, std::move(finished));
}

void ListedDriveLocator::SetTable(std::vector<platform::Drive> table) {
  std::lock_guard lock(mutex_);
  table_ = std::move(table);
}

std::optional<std::string> ListedDriveLocator::TestLocation(char letter) {
  auto location = Locate(letter);
  if (!location) return std::nullopt;
  return location->folder;
}

std::optional<platform::DriveLocator::Location> ListedDriveLocator::Locate(char letter) {
  std::lock_guard lock(mutex_);
  for (const platform::Drive& drive : table_) {
    if (drive.letter == letter) {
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
  if (text == nullptr || *text < '0' || *text > '9') return bench::DEFAULT_PASS_MS;
  errno = 0;
  char* end = nullptr;
  unsigned long value = std::strtoul(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < 1 || value > MAX_PASS_MS) return bench::DEFAULT_PASS_MS;
  return static_cast<uint32_t>(value);
}

}  // namespace vqx::ui
