// What the history costs: storing one run (open the file, add the run in its
// transaction, close) in a history that already holds many, and listing them
// all and comparing two. Prints medians and maxima; run by
// scripts/bench-history.sh, never by ctest.
//
//   vqx_history_bench FOLDER [RUNS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/run_texts.h"
#include "history/comparison.h"
#include "history/run_storing.h"
#include "history/sqlite_store.h"
#include "support/history_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-44s median %7.2f ms   max %7.2f ms   (%zu times)\n", what, ms[ms.size() / 2],
              ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vqx::history;
  if (argc < 2) {
    std::fprintf(stderr, "usage: vqx_history_bench FOLDER [RUNS]\n");
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/history.sqlite3";
  const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
  {
    auto store = OpenSqliteHistory(path, Access::ReadWrite);
    if (!store) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), store.error().message().c_str());
      return 1;
    }
    const auto start = Clock::now();
    for (int n = 0; n < count; ++n) {
      RunRecord run = testing::SampleRun(n);
      run.id = NewRunId();
      if (!(*store)->Add(run)) return 1;
    }
    std::printf("filled with %d runs of 8 results in %.0f ms\n", count, Ms(Clock::now() - start));
  }

  const vqx::bench::RunTexts texts;
  std::vector<double> stores;
  for (int i = 0; i < 40; ++i) {
    RunRecord run = testing::SampleRun(count + i);
    run.id = NewRunId();
    const auto start = Clock::now();
    const std::string warning = StoreRun(path, run, texts);
    stores.push_back(Ms(Clock::now() - start));
    if (!warning.empty()) {
      std::fprintf(stderr, "%s\n", warning.c_str());
      return 1;
    }
  }
  Report("store one run (open, add, close)", stores);

  std::vector<double> lists;
  std::size_t listed = 0;
  for (int i = 0; i < 10; ++i) {
    const auto start = Clock::now();
    auto store = OpenSqliteHistory(path, Access::ReadOnly);
    if (!store) return 1;
    auto runs = (*store)->List({});
    if (!runs || runs->size() < 2) return 1;
    const Comparison comparison = Compare((*runs)[1], (*runs)[0]);
    lists.push_back(Ms(Clock::now() - start));
    listed = runs->size();
    if (!comparison.results[0].percent) return 1;
  }
  char what[64];
  std::snprintf(what, sizeof what, "list %zu runs and compare two", listed);
  Report(what, lists);
  return 0;
}
