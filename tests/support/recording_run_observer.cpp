/*
 * Each callback files its argument in a list or in `last` and adds one line to `events`, so a test
 * can check the order across different kinds of callback. A status reaches its hooks before it is
 * stored, while a failure is stored first and handed to its hook last.
 */
#include "recording_run_observer.h"

#include <utility>

namespace vqx::testing {

void RecordingRunObserver::Clear() {
  // Building on a new object resets whatever is not carried over, so a hook added later must be
  // moved here too or it is lost.
  RecordingRunObserver fresh;
  fresh.passClock = std::move(passClock);
  fresh.onStatus = std::move(onStatus);
  fresh.onFailure = std::move(onFailure);
  fresh.journal = journal;
  *this = std::move(fresh);
}

void RecordingRunObserver::OnStatus(const std::string& status) {
  if (passClock) passClock(status);
  if (onStatus) onStatus(status);
  statuses.push_back(status);
  events.push_back("status " + status);
}

void RecordingRunObserver::OnScore(const bench::RunResult& result) {
  ++scores;
  last = result;
  events.push_back("score");
}

void RecordingRunObserver::OnFailure(const bench::RunFailure& failure) {
  const std::string text = failure.Shown();
  failures.push_back(failure);
  boxTexts.push_back(text);
  events.push_back("failure " + failure.text);
  // Text without a line break is noted whole, because substr accepts npos as its length.
  if (journal != nullptr) journal->push_back("box " + text.substr(0, text.find('\n')));
  if (onFailure) onFailure(text);
}

void RecordingRunObserver::OnNotice(const std::string& text) {
  notices.push_back(text);
  events.push_back("notice " + text);
  if (journal != nullptr) journal->push_back("notice " + text);
}

void RecordingRunObserver::OnDone(const bench::RunResult& result) {
  ++dones;
  last = result;
  events.push_back("done");
}

std::vector<std::string> RecordingRunObserver::BoxFirstLines() const {
  std::vector<std::string> lines;
  for (const auto& text : boxTexts) lines.push_back(text.substr(0, text.find('\n')));
  return lines;
}

}  // namespace vqx::testing
