#pragma once
// A run's progress on standard error. On a terminal, one live line redrawn in
// place at most four times a second (live_line.h) and erased before anything
// else is written and at the end; elsewhere one line per status text, for
// scripts and logs; with --quiet nothing but failures.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "bench/run_observer.h"
#include "cli/live_line.h"
#include "cli/run_eta.h"
#include "platform/clock.h"

namespace vqx::cli {

// A redraw at most this often: 4 a second is what a person reads, and a
// terminal over a slow link keeps up with.
inline constexpr uint32_t LIVE_REDRAW_MS = 250;

// What the live line needs besides the run's texts.
struct LiveTerminal {
  platform::Clock* clock = nullptr;
  std::function<int()> columns;   // the terminal's width now (0: unknown)
  std::function<double()> mbps;   // the current speed, negative: unknown
  std::function<uint64_t()> preparedBytes;  // of the test file, written so far
  uint64_t sizeBytes = 0;                   // the test file's
  int firstSlot = 0;              // the run's first result (its directions follow)
  int directions = 2;
  int32_t passCount = 1;
  uint32_t passMs = 6000;
};

class Progress {
 public:
  enum class Mode { Lines, Live, Quiet };
  // Lines and Quiet need no `live`.
  Progress(std::ostream& out, Mode mode, LiveTerminal live = {});

  // A status text of the run: a line of its own (Lines); the live line's
  // text until the first pass begins (Live).
  void Show(const std::string& text);
  // Live: the line follows the run's passes from now on.
  void PassBegins(const bench::PassBegin& begin);
  // A stop was asked for: shown like a status, and the live line says it.
  void Stopping(const std::string& text);
  // A failure: a line that stays, also with --quiet; the live line goes first.
  void Line(const std::string& text);
  // A notice, which --quiet keeps quiet.
  void Notice(const std::string& text);
  // Redraws the live line when it is due; returns the milliseconds until the
  // next redraw may be, or -1 when none is (nothing live to show).
  int Tick();
  // Removes the live line from the terminal (drawn again by the next Tick).
  void Clear();

 private:
  void Draw();
  LiveLineState State(uint32_t nowMs) const;

  std::ostream& out_;
  Mode mode_;
  LiveTerminal live_;
  RunEta eta_;
  std::string status_;  // Live: what the line says before the first pass
  std::optional<bench::PassBegin> pass_;
  bool stopping_ = false;
  bool lineShown_ = false;
  std::optional<uint32_t> lastDrawMs_;
  std::optional<uint32_t> preparingSinceMs_;  // the first status's time
};

}  // namespace vqx::cli
