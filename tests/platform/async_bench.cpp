// Prints what each queued-I/O backend costs: 4 KB random transfers at queue
// depth 32 on a cached 64 MiB file, the way the queued random test runs them.
// Usage: vqx_async_bench [folder] [seconds]   (not a test; nothing is asserted)

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/async_file.h"
#include "platform/linux/async_backends.h"

namespace {

using namespace vqx::platform;

constexpr uint32_t kBlock = 4096;
constexpr uint32_t kDepth = 32;
constexpr uint64_t kFileBytes = 64ull << 20;

// State of one measurement, reached from each request through its user pointer. All requests share
// one buffer, since the content of the transfers does not matter here.
struct Run {
  AsyncFile* file = nullptr;
  char* buffer = nullptr;
  bool write = false;
  bool going = true;
  uint64_t issued = 0;
  uint64_t completed = 0;
  uint64_t failures = 0;
  // Must not be zero, or Next would return zero for ever. Every run starts from the same value, so
  // the backends get the same sequence of offsets.
  uint32_t state = 0xC0FFEE;
};

uint32_t Next(uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

void Issue(Run* run, AsyncRequest* request);

// Reuses the finished record for the next transfer, which keeps the queue full until Measure
// clears going; after that each completion lowers the number in flight.
void OnDone(const Status& result, uint32_t bytes, AsyncRequest* request) {
  Run* run = static_cast<Run*>(request->user);
  if (!result || bytes == 0) ++run->failures;
  if (bytes > 0) ++run->completed;
  if (run->going) Issue(run, request);
}

void Issue(Run* run, AsyncRequest* request) {
  // The file has 16384 blocks, so a remainder of 5 gives offset 20480. Offsets are block-aligned
  // and the last one still leaves room for a whole block.
  request->offset = static_cast<uint64_t>(Next(run->state) % (kFileBytes / kBlock)) * kBlock;
  const Status ok = run->write ? run->file->SubmitWrite(run->buffer, kBlock, request, &OnDone)
                             : run->file->SubmitRead(run->buffer, kBlock, request, &OnDone);
  // A refused request brings no completion, so it is not counted; otherwise the loop in Measure
  // would wait for it without end.
  if (ok) ++run->issued;
}

// User plus system time of the whole process, so the work of pool threads is charged as well as
// that of the caller.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void Measure(const char* name, std::unique_ptr<AsyncFile> file, bool write, double seconds) {
  if (file == nullptr) {
    std::printf("%-9s %-5s unavailable\n", name, write ? "write" : "read");
    return;
  }
  std::vector<char> buffer(kBlock, 'b');
  Run run;
  run.file = file.get();
  run.buffer = buffer.data();
  run.write = write;
  std::vector<AsyncRequest> requests(kDepth);
  const double cpu0 = CpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  for (AsyncRequest& request : requests) {
    request.user = &run;
    Issue(&run, &request);
  }
  uint64_t waits = 0;
  const auto end = t0 + std::chrono::duration<double>(seconds);
  // Runs past the deadline until every accepted request has come back, because the records and the
  // buffer are locals that must outlive the transfers.
  while (run.issued > run.completed + run.failures) {
    if (run.going && std::chrono::steady_clock::now() >= end) run.going = false;
    file->WaitAndComplete(1000);
    ++waits;
  }
  // Flush and close fall inside the measured time, so a write run also pays for getting its data
  // to the disk.
  if (write) (void)file->Flush();
  (void)file->Close();
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = CpuSeconds() - cpu0;
  const double iops = static_cast<double>(run.completed) / elapsed;
  std::printf(
      "%-9s %-5s %9.0f IOPS %8.1f MB/s  %5.2f completions/wait  %6.2f us CPU/op  failures %llu\n",
      name, write ? "write" : "read", iops, iops * kBlock / 1e6,
      static_cast<double>(run.completed) / static_cast<double>(waits),
      cpu * 1e6 / static_cast<double>(run.completed),
      static_cast<unsigned long long>(run.failures));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : (getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
  const double seconds = argc > 2 ? atof(argv[2]) : 2.0;
  const std::string path = folder + "/vqx-async-bench." + std::to_string(getpid());
  // O_EXCL makes the open fail if the name exists, so the run never overwrites or later deletes a
  // file it did not create.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::perror(path.c_str());
    return 1;
  }
  std::vector<char> chunk(1 << 20, 'a');
  for (uint64_t done = 0; done < kFileBytes; done += chunk.size()) {
    if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) {
      std::perror("write");
      close(fd);
      unlink(path.c_str());
      return 1;
    }
  }
  // Writes the dirty pages out now, so that this work does not overlap the first measurement; the
  // pages stay cached.
  fsync(fd);
  close(fd);
  std::printf("64 MiB cached file in %s, 4 KB random, QD %u, %.1f s each\n", folder.c_str(), kDepth,
              seconds);
  // Both read runs come before the write runs, so the reads do not meet pages dirtied by a
  // measurement.
  for (bool write : {false, true}) {
    Measure("io_uring", linux_detail::OpenUringFile(path), write, seconds);
    Measure("threads", linux_detail::OpenThreadPoolFile(path), write, seconds);
  }
  unlink(path.c_str());
  return 0;
}
