/*
 * Reports a run's progress to a stream in one of three modes. In Live mode the events only record
 * what happened and call Tick, which redraws once the interval has passed; State then computes the
 * line from those records, the clock and the callbacks. Between events the line moves only if the
 * owner keeps calling Tick.
 */
#include "cli/progress.h"

#include "platform/console_output.h"

namespace vqx::cli {
namespace {

// Control characters in a status would break the one-line display (and
// escape sequences of a language file would reach the terminal).
std::string Printable(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return platform::TerminalText(out);
}

// Moves to the line's start and erases it: nothing of the line stays.
constexpr const char* ERASE_LINE = "\r\x1b[K";

}  // namespace

// Live needs a clock, since its paths use the pointer unchecked; without one the mode falls back
// to Lines. `eta_` reads `live_`, not the moved-from parameter, so `live_` must stay declared
// before it.
Progress::Progress(std::ostream& out, Mode mode, LiveTerminal live)
    : out_(out),
      mode_(mode == Mode::Live && live.clock == nullptr ? Mode::Lines : mode),
      live_(std::move(live)),
      eta_(live_.directions, live_.passCount, live_.passMs) {}

void Progress::Show(const std::string& text) {
  if (mode_ == Mode::Quiet) return;
  if (mode_ == Mode::Lines) {
    out_ << Printable(text) << '\n';
    out_.flush();
    return;
  }
  if (pass_) return;  // the passes speak for themselves
  status_ = Printable(text);
  // Only the first status sets the time, so the writing speed is measured over the whole
  // preparation.
  if (!preparingSinceMs_) preparingSinceMs_ = live_.clock->NowMs();
  Tick();
}

void Progress::PassBegins(const bench::PassBegin& begin) {
  if (mode_ != Mode::Live) return;
  pass_ = begin;
  // The estimate counts directions from 0: with a first slot of 4, slot 5 is direction 1.
  eta_.PassBegins(begin.slot - live_.firstSlot, begin.pass, live_.clock->NowMs());
  Tick();
}

void Progress::Stopping(const std::string& text) {
  if (mode_ != Mode::Live) return Show(text);
  status_ = Printable(text);
  // Never reset: from here on State gives the status text alone, without bar, speed or time left.
  stopping_ = true;
  Tick();
}

void Progress::Line(const std::string& text) {
  Clear();
  out_ << text << '\n';
  out_.flush();
}

void Progress::Notice(const std::string& text) {
  if (mode_ != Mode::Quiet) Line(text);
}

LiveLineState Progress::State(uint32_t nowMs) const {
  LiveLineState state;
  if (stopping_ || !pass_) {
    state.label = status_;
    if (stopping_) return state;
    state.etaMs = eta_.RemainingMs(nowMs);
    // While the test file is written: how far, how fast, and the rest of it
    // at that speed on top of the passes.
    const uint64_t prepared = live_.preparedBytes ? live_.preparedBytes() : 0;
    // Unsigned subtraction stays right when the 32-bit millisecond clock wraps around.
    const uint32_t elapsed = preparingSinceMs_ ? nowMs - *preparingSinceMs_ : 0;
    if (prepared > 0 && live_.sizeBytes > 0 && elapsed > 0) {
      // With 250 of 1000 MB written in 2000 ms, 750 MB are left and 6000 ms are added to the
      // passes' time. More written than expected counts as nothing left.
      const uint64_t left = live_.sizeBytes > prepared ? live_.sizeBytes - prepared : 0;
      state.fraction = static_cast<double>(prepared) / static_cast<double>(live_.sizeBytes);
      // Bytes per millisecond divided by 1000 are MB/s: 50,000,000 bytes in 500 ms give 100.
      state.mbps = static_cast<double>(prepared) / 1000.0 / static_cast<double>(elapsed);
      *state.etaMs += static_cast<uint64_t>(static_cast<double>(left) /
                                            static_cast<double>(prepared) * elapsed);
    }
    return state;
  }
  state.label = DirectionLabel(pass_->slot);
  state.pass = pass_->pass;
  state.passCount = pass_->passCount;
  state.fraction = eta_.Fraction(nowMs);
  state.mbps = live_.mbps ? live_.mbps() : -1.0;
  state.etaMs = eta_.RemainingMs(nowMs);
  return state;
}

void Progress::Draw() {
  const uint32_t now = live_.clock->NowMs();
  const int columns = live_.columns ? live_.columns() : 0;
  // The erase after the text removes what a longer previous line left behind.
  out_ << '\r' << LiveLineText(State(now), columns) << "\x1b[K";
  out_.flush();
  lineShown_ = true;
  lastDrawMs_ = now;
}

int Progress::Tick() {
  if (mode_ != Mode::Live || (status_.empty() && !pass_)) return -1;
  if (lastDrawMs_) {
    const uint32_t since = live_.clock->NowMs() - *lastDrawMs_;
    // Not due yet: 100 ms after the last drawing this returns 150. The new state is already
    // recorded and appears with a later Tick.
    if (since < LIVE_REDRAW_MS) return static_cast<int>(LIVE_REDRAW_MS - since);
  }
  Draw();
  return static_cast<int>(LIVE_REDRAW_MS);
}

void Progress::Clear() {
  if (!lineShown_) return;
  out_ << ERASE_LINE;
  out_.flush();
  // `lastDrawMs_` is kept, so a cleared line also waits for its interval before it returns.
  lineShown_ = false;
}

}  // namespace vqx::cli
