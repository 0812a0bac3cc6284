#pragma once
// A finished run's result as the record the history keeps.

#include <chrono>
#include <string>

#include "bench/run_result.h"
#include "history/run_record.h"
#include "platform/drive_table.h"
#include "platform/system_facts.h"

namespace vqx::history {

// What the run's result does not hold; the front end knows it.
struct RunContext {
  std::string endedAt;  // UTC, IsoUtc()
  std::string host;
  std::string version;
  std::string os;
  DriveRecord drive;
  std::string asyncBackend;
  std::string comment;
  bool stopped = false;
};

// The record of a run, with a new id; its results are those whose direction
// ran all its passes (a stopped run's last direction is left out). Nothing
// to store (an empty result list) when no direction finished. The block
// device, the model and the queued backend the context leaves empty come
// from the result.
RunRecord RecordOfRun(const bench::RunResult& result, const RunContext& context);

// The drive of a run as the drive list showed it (`drive`, null when the
// folder is on none listed), labelled with the run's letter.
DriveRecord DriveRecordOf(const platform::Drive* drive, char letter);

// What both front ends put beside every run: the end (now), this machine's
// host name, the program's version and the OS line of the report.
RunContext ContextNow(const std::string& osLine);

// "2026-12-25T21:54:39Z".
std::string IsoUtc(std::chrono::system_clock::time_point when);
// A local time of this machine's time zone as UTC.
std::string IsoUtcOfLocal(const platform::LocalDateTime& local);

}  // namespace vqx::history
