#pragma once
// A history store in memory for the window's tests: the runs a test adds,
// newest first as the real store lists them, and listings or changes that
// fail on demand. Copies share their runs, as connections to one file do, so
// a test keeps one while the window opens its own:
//
//   vqx::test::FakeHistoryStore history;
//   vqx::ui::SetHistoryOpener(history.Opener());

#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "history/history_store.h"
#include "ui/history_services.h"

namespace vqx::test {

class FakeHistoryStore : public history::HistoryStore {
 public:
  struct State {
    std::vector<history::RunRecord> runs;  // newest first
    std::error_code openError;    // opening fails with it
    std::error_code writeOpenError;  // opening for changes fails with it
    std::error_code listError;    // List fails with it
    std::error_code forgetError;  // Forget fails with it
    std::error_code addError;     // Add fails with it
    std::vector<std::string> forgotten;
    std::vector<std::string> openedPaths;
  };

  // Adds in front: the newest.
  void AddNewest(history::RunRecord run) { state_->runs.insert(state_->runs.begin(), std::move(run)); }
  State& state() { return *state_; }

  ui::HistoryOpener Opener() const {
    return [state = state_](const std::string& path, history::Access access) -> ui::OpenedHistory {
      state->openedPaths.push_back(path);
      if (state->openError) return state->openError;
      if (access == history::Access::ReadWrite && state->writeOpenError) {
        return state->writeOpenError;
      }
      std::unique_ptr<history::HistoryStore> store = std::make_unique<FakeHistoryStore>(state);
      return store;
    };
  }

  FakeHistoryStore() = default;
  explicit FakeHistoryStore(std::shared_ptr<State> state) : state_(std::move(state)) {}

  platform::Status Add(const history::RunRecord& run) override {
    if (state_->addError) return state_->addError;
    AddNewest(run);
    return {};
  }
  history::Found<std::vector<history::RunRecord>> List(const history::RunFilter&) override {
    if (state_->listError) return state_->listError;
    return state_->runs;
  }
  history::Found<history::RunRecord> Get(const std::string& id) override {
    for (const history::RunRecord& run : state_->runs) {
      if (run.id == id) return run;
    }
    return history::HistoryError::UnknownRun;
  }
  platform::Status Forget(const std::string& id) override {
    if (state_->forgetError) return state_->forgetError;
    const auto removed = std::erase_if(state_->runs, [&](const auto& run) { return run.id == id; });
    if (removed == 0) return platform::Status(make_error_code(history::HistoryError::UnknownRun));
    state_->forgotten.push_back(id);
    return {};
  }
  std::error_code WriteRefusal() const override { return {}; }

 private:
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace vqx::test
