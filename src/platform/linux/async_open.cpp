#include <stdlib.h>

#include <cstring>

#include "platform/linux/async_backends.h"

namespace vqx::platform::linux_detail {

std::unique_ptr<AsyncFile> OpenAsyncFile(const std::string& path, IoMode io) {
  const char* choice = getenv("VQX_ASYNC");
  if (choice != nullptr && strcmp(choice, "threads") == 0) return OpenThreadPoolFile(path, io);
  int ringError = 0;
  std::unique_ptr<AsyncFile> file = OpenUringFile(path, &ringError, io);
  if (file != nullptr || ringError == 0) return file;  // opened, or the file itself failed
  if (choice != nullptr && strcmp(choice, "uring") == 0) return nullptr;
  return OpenThreadPoolFile(path, io);  // seccomp or a kernel without io_uring
}

}  // namespace vqx::platform::linux_detail

namespace vqx::platform::linux_detail {
const char* AsyncBackendName(const AsyncFile& file) {
  if (IsUringFile(file)) return "io_uring";
  if (IsThreadPoolFile(file)) return "threads";
  return "";
}
}  // namespace vqx::platform::linux_detail
