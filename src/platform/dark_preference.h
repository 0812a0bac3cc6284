#pragma once
// Whether the toolkit draws its own parts of the program's windows (menu
// bars, title bars, message boxes, scroll bars) in its dark variant. The page
// of a window is the theme's; this is everything around it, so that a dark
// theme is not framed by a light menu bar. The GTK implementation lives in
// gtk/dark_preference.*; tests record the calls.

namespace vqx::platform {

class DarkPreference {
 public:
  virtual ~DarkPreference() = default;
  // true: the dark variant for every window of the program; false: what the
  // desktop asks for again (its own dark preference, or none). Window's
  // thread.
  virtual void PreferDark(bool dark) = 0;
};

}  // namespace vqx::platform
