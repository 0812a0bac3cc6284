/*
 * Picks the backend when a file is opened: the ring is tried first, and its error code decides
 * whether the pool gets a turn. The path overloads wrap their path in an opener and forward it.
 */
#include <stdlib.h>

#include <cstring>

#include "platform/linux/async_backends.h"
#include "platform/linux/posix_open.h"

namespace vqx::platform::linux_detail {

std::unique_ptr<AsyncFile> OpenAsyncFile(const DescriptorOpener& open, int* refusedRing) {
  if (refusedRing != nullptr) *refusedRing = 0;
  const char* choice = getenv("VQX_ASYNC");
  // The match is exact: "Threads" counts as no choice at all.
  if (choice != nullptr && strcmp(choice, "threads") == 0) return OpenThreadPoolFile(open);
  int ringError = 0;
  std::unique_ptr<AsyncFile> file = OpenUringFile(open, &ringError);
  // A null file with ringError 0 would fail in the pool too, as it calls the same opener.
  if (file != nullptr || ringError == 0) return file;  // opened, or the file itself failed
  if (choice != nullptr && strcmp(choice, "uring") == 0) {
    if (refusedRing != nullptr) *refusedRing = ringError;
    return nullptr;
  }
  // The opener runs a second time here, because the refused ring closed its descriptor.
  return OpenThreadPoolFile(open);  // seccomp or a kernel without io_uring
}

namespace {
DescriptorOpener PathOpener(const std::string& path, IoMode io) {
  // Copies keep the opener usable after the caller's string is gone.
  return [path, io] { return OpenForBenchmark(path, OpenMode::OpenExisting, io); };
}
}  // namespace

std::unique_ptr<AsyncFile> OpenAsyncFile(const std::string& path, IoMode io) {
  // Without refusedRing, a refused forced ring and a failed open both look like nullptr.
  return OpenAsyncFile(PathOpener(path, io));
}
std::unique_ptr<AsyncFile> OpenUringFile(const std::string& path, int* ringError, IoMode io) {
  return OpenUringFile(PathOpener(path, io), ringError);
}
std::unique_ptr<AsyncFile> OpenThreadPoolFile(const std::string& path, IoMode io) {
  return OpenThreadPoolFile(PathOpener(path, io));
}

}  // namespace vqx::platform::linux_detail

namespace vqx::platform::linux_detail {
const char* AsyncBackendName(const AsyncFile& file) {
  // Goes by dynamic type, not by BackendName().
  if (IsUringFile(file)) return "io_uring";
  if (IsThreadPoolFile(file)) return "threads";
  return "";
}
}  // namespace vqx::platform::linux_detail
