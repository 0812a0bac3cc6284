#pragma once
// The check behind FileService::CheckDirectIo.

#include <cstdint>
#include <string>

#include "platform/file_service.h"

namespace vqx::platform::linux_detail {

DirectIoSupport CheckDirectIo(const std::string& folder, uint32_t transferBytes);

}  // namespace vqx::platform::linux_detail
