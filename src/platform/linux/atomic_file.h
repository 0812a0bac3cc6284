#pragma once
// Replacing a whole file so that readers see either the old or the new
// content, never a mixture, and a failure leaves the old file in place.

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace vqx::platform::linux_detail {

// Writes `content` to a temporary file in the same folder (mode `mode`),
// fsyncs it and renames it over `path`. On any failure the temporary file is
// removed and `path` is untouched. `beforeRename` (tests) may veto the rename.
bool ReplaceFileContents(const std::string& path, std::string_view content, mode_t mode,
                         const std::function<bool()>& beforeRename = {});

}  // namespace vqx::platform::linux_detail
