/*
 * Builds the stored record of a run from two sources, the measured result and the context the
 * front end fills in. ContextNow and DriveRecordOf prepare that context; RecordOfRun then merges
 * it with the result, letting the context's drive and backend win and filling their gaps from the
 * result. Both time conversions end in one formatter, so start and end have the same UTC form.
 */
#include "history/run_record_of.h"

#include <cstdio>
#include <ctime>

#include "bench/bench_tests.h"
#include "bench/iops.h"
#include "sysinfo/product.h"

namespace vqx::history {
namespace {

const char* IoModeWord(bench::IoMode mode) { return mode == bench::IO_MODE_DIRECT ? "direct" : "cached"; }

const char* TestDataWord(bench::TestDataMode mode) {
  switch (mode) {
    case 1:
      return "0x00";
    case 2:
      return "0xff";
    default:
      return "random";
  }
}

}  // namespace

RunRecord RecordOfRun(const bench::RunResult& result, const RunContext& context) {
  RunRecord run;
  run.id = NewRunId();
  run.startedAt = IsoUtcOfLocal(result.startedAt);
  run.endedAt = context.endedAt;
  run.host = context.host;
  run.version = context.version;
  run.os = context.os;
  run.drive = context.drive;
  run.ioMode = IoModeWord(result.spec.ioMode);
  run.testData = TestDataWord(result.spec.dataMode);
  // The test number is checked before it indexes the table; one past the end stores an empty word.
  run.testSet = result.spec.test < bench::BENCH_TESTS.size()
                    ? bench::BENCH_TESTS[result.spec.test].word
                    : "";
  // Bytes to MiB, rounding down: 1073741824 >> 20 is 1024.
  run.sizeMib = static_cast<uint32_t>(result.spec.sizeBytes >> 20);
  run.passes = result.spec.passes;
  run.passLengthMs = result.spec.passLengthMs;
  // Runs after the context's drive was copied, so a device already known there stays. Of several
  // devices the first is taken.
  if (run.drive.blockDevice.empty() && !result.device.blockDevices.empty()) {
    run.drive.blockDevice = result.device.blockDevices.front();
  }
  // Checked once, before the loop appends: disks "A", "" and "B" give "A + B", while a model from
  // the context is left alone.
  if (run.drive.model.empty()) {
    // A file system on several disks (btrfs, md) names each one.
    for (const bench::DiskIdentity& disk : result.device.disks) {
      if (disk.model.empty()) continue;
      if (!run.drive.model.empty()) run.drive.model += " + ";
      run.drive.model += disk.model;
    }
  }
  if (run.drive.fsType.empty()) run.drive.fsType = result.device.fileSystem;
  run.asyncBackend = context.asyncBackend.empty() ? result.queuedBackend : context.asyncBackend;
  run.comment = context.comment;
  run.stopped = context.stopped;
  for (int slot = 0; slot < bench::SCORE_COUNT; ++slot) {
    const bench::TestResult& measured = result.results[static_cast<std::size_t>(slot)];
    // Skipped slots make the list shorter than the slot count, so a result's position is not its
    // slot; record.slot carries it.
    if (!measured.finished) continue;
    ResultRecord record;
    record.slot = slot;
    record.mbps = measured.mbps;
    if (bench::RecordsLatency(slot)) record.iops = bench::Iops4KB(measured.mbps);
    record.drivePercent = bench::SharePercent(measured.share);
    if (measured.details.hasLatency) {
      const bench::LatencySummary& l = measured.details.latency;
      // Filled by position: the order must match LatencyRecord's fields, as a swap of these
      // numbers would still compile.
      record.latency = LatencyRecord{l.count, l.p50, l.p90, l.p99, l.p999, l.max};
    }
    run.results.push_back(record);
  }
  return run;
}

DriveRecord DriveRecordOf(const platform::Drive* drive, char letter) {
  DriveRecord record;
  record.letter = std::string(1, letter);
  if (drive == nullptr) return record;
  record.mountPoint = drive->mountPoint;
  record.fsType = drive->fsType;
  // rfind from position 0 is a prefix test. Any other device name leaves the field empty, which
  // lets RecordOfRun use the result's device.
  if (drive->device.rfind("/dev/", 0) == 0) record.blockDevice = drive->device;
  return record;
}

RunContext ContextNow(const std::string& osLine) {
  RunContext context;
  context.endedAt = IsoUtc(std::chrono::system_clock::now());
  context.host = platform::ReadHostName().value_or("");
  context.version = sysinfo::PRODUCT_VERSION;
  context.os = osLine;
  return context;
}

namespace {

// In whole seconds: a clock's nanoseconds hold only the years 1678 to 2262,
// and a run's start that was never set is the year 0.
std::string IsoUtcOfSeconds(std::chrono::sys_seconds when) {
  using namespace std::chrono;
  // floor rounds towards the past, so the time of day is never negative: one second before 1970
  // becomes 1969-12-31 and 23:59:59.
  const auto day = floor<days>(when);
  const year_month_day date{day};
  const hh_mm_ss time{floor<seconds>(when - day)};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

}  // namespace

std::string IsoUtc(std::chrono::system_clock::time_point when) {
  return IsoUtcOfSeconds(std::chrono::floor<std::chrono::seconds>(when));
}

std::string IsoUtcOfLocal(const platform::LocalDateTime& local) {
  std::tm fields{};
  // std::tm counts years from 1900 and months from 0: December 2026 is 126 and 11.
  fields.tm_year = local.year - 1900;
  fields.tm_mon = local.month - 1;
  fields.tm_mday = local.day;
  fields.tm_hour = local.hour;
  fields.tm_min = local.minute;
  fields.tm_sec = local.second;
  fields.tm_isdst = -1;  // the zone's rules decide
  const std::time_t when = std::mktime(&fields);
  // mktime reports failure as -1, and the current time stands in then. The second before 1970 UTC
  // has the same value and is replaced too.
  if (when == static_cast<std::time_t>(-1)) return IsoUtc(std::chrono::system_clock::now());
  return IsoUtcOfSeconds(std::chrono::sys_seconds{std::chrono::seconds{when}});
}

}  // namespace vqx::history
