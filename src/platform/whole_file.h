#pragma once
// Saving a file that the user asked for (a picture of the result): whole or
// not at all.

#include <string>
#include <string_view>

#include "platform/file_status.h"

namespace vqx::platform {

// Writes `bytes` to a temporary file in the folder of `path` and renames it
// over `path` once it is on the device, so that a failure (a folder nobody
// may write, a full disk) leaves no file and no part of one, and an existing
// file is replaced whole. The file gets the mode a new file of this user
// gets (0666 less the umask). The failure carries the errno of the call.
Status SaveWholeFile(const std::string& path, std::string_view bytes);

}  // namespace vqx::platform
