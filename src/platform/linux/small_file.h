#pragma once
// Whole small files of the kernel's own trees (/proc, /sys) as text.

#include <string>

namespace vqx::platform::linux_detail {

// The file's bytes; empty when it cannot be opened.
std::string ReadSmallFile(const std::string& path);

}  // namespace vqx::platform::linux_detail
