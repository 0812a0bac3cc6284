// The five worker entry points: prepare, run the button's tests while the run
// goes on, and always clean up.
#include "bench/engine_state.h"
#include "bench/run_recorder.h"

namespace vqx::bench {
namespace {

template <typename Tests>
unsigned RunWorker(void* parameter, Tests tests) {
  auto& context = *static_cast<BenchmarkContext*>(parameter);
  detail::runCutShort.store(false);
  detail::SetRunIoMode(context.ioMode.load());
  detail::StartRunDetails(context);
  PrepareTestFile(context);
  detail::NoteRunDrive(context, detail::State().testFolderPath);
  tests(context);
  // A test that failed or was stopped leaves `running` at 0.
  detail::State().testsFinished = detail::IsRunning(context);
  detail::runCutShort.store(false);  // no pass is left to cut; the next run starts whole
  CleanUpTestFile(context);
  return 0;
}

}  // namespace

bool LastRunFinishedItsTests() {
  return detail::State().testsFinished;
}

unsigned BenchWorkerAll(void* context) {
  return RunWorker(context, [](BenchmarkContext& c) {
    if (detail::IsRunning(c)) SequentialTest(c);
    if (detail::IsRunning(c)) RandomTest(c, 512, c.score[2], c.score[3]);
    if (detail::IsRunning(c)) RandomTest(c, 4, c.score[4], c.score[5]);
    if (detail::IsRunning(c)) QueuedRandomTest(c, c.score[6], c.score[7]);
  });
}

unsigned BenchWorkerSequential(void* context) {
  return RunWorker(context, [](BenchmarkContext& c) {
    if (detail::IsRunning(c)) SequentialTest(c);
  });
}

unsigned BenchWorkerRandom512KB(void* context) {
  return RunWorker(context, [](BenchmarkContext& c) {
    if (detail::IsRunning(c)) RandomTest(c, 512, c.score[2], c.score[3]);
  });
}

unsigned BenchWorkerRandom4KB(void* context) {
  return RunWorker(context, [](BenchmarkContext& c) {
    if (detail::IsRunning(c)) RandomTest(c, 4, c.score[4], c.score[5]);
  });
}

unsigned BenchWorkerRandom4KB32QD(void* context) {
  return RunWorker(context, [](BenchmarkContext& c) {
    if (detail::IsRunning(c)) QueuedRandomTest(c, c.score[6], c.score[7]);
  });
}

}  // namespace vqx::bench
