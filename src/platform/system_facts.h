#pragma once
// What the report says about the machine it ran on: the kernel, the machine
// architecture, the distribution's name and the local time.

#include <optional>
#include <string>
#include <vector>

namespace vqx::platform {

struct KernelFacts {
  std::string release;  // uname -r: "6.1.0-18-amd64"
  std::string machine;  // uname -m: "x86_64", "aarch64", "i686", ...
};
// Nothing when uname fails.
std::optional<KernelFacts> ReadKernelFacts();

// The distribution's PRETTY_NAME from /etc/os-release, else from
// /usr/lib/os-release; nothing when neither file names one. Each file is read
// up to 64 KiB and only when it is a regular file.
std::optional<std::string> ReadOsPrettyName();
// The same over other files, in order (the tests' own).
std::optional<std::string> ReadOsPrettyNameFrom(const std::vector<std::string>& paths);

struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};
LocalDateTime LocalTimeNow();
// The same fields in UTC (what a result for other machines carries).
LocalDateTime UtcTimeNow();

// The machine's host name (gethostname); nothing when it has none.
std::optional<std::string> ReadHostName();

}  // namespace vqx::platform
