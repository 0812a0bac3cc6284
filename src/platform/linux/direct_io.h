#pragma once
// The check behind TestFolder::CheckDirectIo.

#include <cstdint>

#include "platform/file_service.h"

namespace vqx::platform::linux_detail {

// Everything relative to the open folder `folderFd`, so a folder whose path is
// longer than the kernel takes is checked as well as any other.
Status CheckDirectIo(int folderFd, uint32_t transferBytes, DirectIoFacts& facts);

}  // namespace vqx::platform::linux_detail
