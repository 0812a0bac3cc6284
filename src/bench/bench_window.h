#pragma once
// What the worker needs of the window that owns a run: an ordered channel of
// notifications, the pass timer, and a blocking message box. The GUI and the
// CLI each implement it on their own main thread; tests use a recording double.

#include <cstdint>
#include <optional>
#include <string>

namespace vqx::bench {

inline constexpr uint32_t WM_USER = 0x400;
inline constexpr uint32_t WM_BENCH_SCORE = WM_USER + 1;
inline constexpr uint32_t WM_BENCH_STATUS = WM_USER + 2;
inline constexpr uint32_t WM_BENCH_DONE = WM_USER + 3;

// One notification. For WM_BENCH_STATUS, `status` (wParam) and `mode` (lParam)
// are copies handed over with the message; an absent text counts as empty.
struct BenchMessage {
  uint32_t id = 0;
  std::optional<std::string> status;
  std::optional<std::string> mode;
};

using TimerCallback = void (*)(class BenchWindow* window, uint32_t timerId);

class BenchWindow {
 public:
  virtual ~BenchWindow() = default;
  // Any thread; handled on the window's thread in posting order.
  virtual void PostBenchMessage(BenchMessage message) = 0;
  // Any thread. Starts a one-shot window timer (replacing a pending one with the
  // same id); `callback` runs on the window's thread when it fires.
  virtual void SetTimer(uint32_t timerId, uint32_t elapseMs, TimerCallback callback) = 0;
  virtual void KillTimer(uint32_t timerId) = 0;
  // Called by the worker: shows `text` with an OK button, owned by the window,
  // and returns when the user has closed it.
  virtual void ShowMessageBox(const std::string& text, const std::string& caption) = 0;
  // Called by the worker: tells the user something that is no failure (such
  // as a leftover of an earlier run that it removed). A window shows it like a
  // message box; the CLI prints it and goes on.
  virtual void ShowNotice(const std::string& text, const std::string& caption) {
    ShowMessageBox(text, caption);
  }
};

}  // namespace vqx::bench
