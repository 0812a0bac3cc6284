#pragma once
// The check behind FileService::CheckDirectIo.

#include <cstdint>
#include <string>

#include "platform/file_service.h"

namespace vqx::platform::linux_detail {

Status CheckDirectIo(const std::string& folder, uint32_t transferBytes, DirectIoFacts& facts);

}  // namespace vqx::platform::linux_detail
