#pragma once
// A platform::DarkPreference that notes every call, in order.

#include <vector>

#include "platform/dark_preference.h"

namespace vqx::test {

class RecordingDarkPreference : public platform::DarkPreference {
 public:
  void PreferDark(bool dark) override { calls.push_back(dark); }
  std::vector<bool> calls;
};

}  // namespace vqx::test
