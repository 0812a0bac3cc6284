#pragma once
// The I/O mode of a run: through the page cache (the default, what the
// program has always measured) or past it, so that the drive itself is
// measured. A run keeps the mode it started with.

#include <cstdint>
#include <string>

#include "platform/file_service.h"

namespace vqx::bench {

// 0 cached, 1 direct; other values act as 0.
using IoMode = int32_t;
inline constexpr IoMode IO_MODE_CACHED = 0;
inline constexpr IoMode IO_MODE_DIRECT = 1;

inline bool IsDirect(IoMode mode) {
  return mode == IO_MODE_DIRECT;
}

platform::IoMode PlatformIoMode(IoMode mode);

// What the report adds after the test data text of its "Test" line:
// " <Direct I/O>" for direct, "" for cached.
std::string IoModeReportText(IoMode mode);
// "cached" or "direct": the command line's words.
const char* IoModeWord(IoMode mode);

// "A B" of two title parts, either of which may be empty.
std::string JoinModeTexts(const std::string& first, const std::string& second);

}  // namespace vqx::bench
