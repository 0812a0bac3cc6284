// The one-shot pass timer: started by the worker at the start of every pass,
// cleared on the window's thread when it fires.
#include "bench/engine_state.h"

namespace vqx::bench {
namespace detail {

std::atomic<int32_t> passTimerActive{0};
std::atomic<bool> runCutShort{false};

uint32_t StartPassTimer(BenchmarkContext& context) {
  passTimerActive.store(1);
  // A cut that came while the pass was starting must not be undone by it.
  if (runCutShort.load()) passTimerActive.store(0);
  if (context.window != nullptr) {
    context.window->SetTimer(PASS_TIMER_ID, GetEngineServices().passLengthMs, OnPassTimer);
  }
  return EngineClock().NowMs();
}

}  // namespace detail

void OnPassTimer(BenchWindow* window, uint32_t timerId) {
  if (timerId != PASS_TIMER_ID) return;
  detail::passTimerActive.store(0, std::memory_order_release);
  if (window != nullptr) window->KillTimer(timerId);
}

void CutRunShort(BenchmarkContext& context) {
  context.running.store(0);
  detail::runCutShort.store(true);
  OnPassTimer(context.window, PASS_TIMER_ID);
}

bool PassTimerActive() {
  return detail::passTimerActive.load(std::memory_order_acquire) == 1;
}

}  // namespace vqx::bench
