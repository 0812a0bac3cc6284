// The semantics the queued random test relies on, run against both backends
// on a real file.

#include <gtest/gtest.h>
#include <linux/io_uring.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/async_file.h"
#include "platform/file_service.h"
#include "platform/linux/async_backends.h"
#include "seccomp_child.h"
#include "temp_dir.h"

namespace vqx::platform {
namespace {

using linux_detail::AsyncBackendName;
using linux_detail::kMaxOutstanding;

constexpr uint32_t kBlock = 4096;
// Tests pick block numbers below this; a read at or past it is short or empty.
constexpr uint32_t kBlocks = 256;  // a 1 MiB file
constexpr uint32_t kDepth = 32;

// UringBefore511 is io_uring as kernels before 5.11 offer it: without
// IORING_FEAT_EXT_ARG, so that liburing times waits out with requests of its own.
enum class Backend { Uring, UringBefore511, Threads };

// Also used as the suffix of the test names, where GoogleTest takes only letters, digits and
// underscores; hence no dots in the version.
const char* BackendName(Backend backend) {
  switch (backend) {
    case Backend::Uring:
      return "io_uring";
    case Backend::UringBefore511:
      return "io_uring_before_5_11";
    case Backend::Threads:
      break;
  }
  return "threads";
}

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter in failure
// messages.
void PrintTo(Backend backend, std::ostream* out) {
  *out << BackendName(backend);
}

std::string BackendLabel(const ::testing::TestParamInfo<Backend>& info) {
  return BackendName(info.param);
}

// What a routine records about one completion.
struct Seen {
  int error = 0;  // the errno of the completion, 0 for success
  uint32_t bytes = 0;
  // Compared with the test's own thread, to show that routines run in the waiting thread and not
  // on a pool thread.
  std::thread::id thread;
  AsyncRequest* request = nullptr;
};

// Shared by a test and its routines through AsyncRequest::user. It has no lock, because routines
// run only inside a wait on the test's own thread.
struct Harness {
  AsyncFile* file = nullptr;
  std::vector<Seen> seen;
  // For the self-refilling test: how many requests still to issue.
  uint32_t toIssue = 0;
  uint32_t issued = 0;
  uint32_t refusals = 0;
  uint32_t maxOutstanding = 0;
  bool cancelInFirstRoutine = false;
  std::vector<char>* buffer = nullptr;
};

// Every request must have its user pointer set to the harness before it is submitted, or the
// routine has nowhere to record.
Harness* HarnessOf(AsyncRequest* request) {
  return static_cast<Harness*>(request->user);
}

void Record(const Status& result, uint32_t bytes, AsyncRequest* request) {
  Harness* h = HarnessOf(request);
  h->seen.push_back(Seen{result.error().value(), bytes, std::this_thread::get_id(), request});
  // The entry is pushed first, so a size of 1 marks the first completion, and the cancel happens
  // once, from inside a running routine.
  if (h->cancelInFirstRoutine && h->seen.size() == 1) h->file->CancelAll();
}

// Issues its successor on the same record, like the queued random test does.
void Refill(const Status& result, uint32_t bytes, AsyncRequest* request) {
  Harness* h = HarnessOf(request);
  h->seen.push_back(Seen{result.error().value(), bytes, std::this_thread::get_id(), request});
  // This request is already in seen but was still in flight until now, hence the + 1. With 32
  // issued and the first completion recorded: 32 - 1 + 1 = 32. After its successor, 33 - 2 + 1 is
  // 32 again.
  const uint32_t outstanding = h->issued - static_cast<uint32_t>(h->seen.size()) + 1;
  if (outstanding > h->maxOutstanding) h->maxOutstanding = outstanding;
  if (h->toIssue == 0) return;
  --h->toIssue;
  // 7919 is odd and so shares no factor with 256: any 256 successive values of issued reach every
  // block once. For issued = 32 the product is 253408, which leaves block 224.
  request->offset = (h->issued * 7919u % kBlocks) * kBlock;
  if (!h->file->SubmitRead(h->buffer->data(), kBlock, request, &Refill)) {
    // A refused request is left out of issued, so the loop that waits for seen to reach issued can
    // still end.
    ++h->refusals;
    return;
  }
  ++h->issued;
}

// Ends the test process when a test outlives `bound`: a wait for a
// completion that never comes (a request record leaked by a slip in the
// bookkeeping, which the close then waits for) fails in seconds instead of
// holding the suite until CTest's time-out.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds bound)
      : thread_([this, bound] {
          std::unique_lock lock(mutex_);
          // The predicate is checked before sleeping as well, so a test that ends before this
          // thread gets here is not missed.
          if (ended_.wait_for(lock, bound, [this] { return done_; })) return;
          const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
          fprintf(stderr, "%s.%s has not ended after %lld s: a wait without an end\n",
                  test != nullptr ? test->test_suite_name() : "?",
                  test != nullptr ? test->name() : "?", static_cast<long long>(bound.count()));
          fflush(stderr);
          // Leaves without running destructors or exit handlers, since the stuck test thread could
          // not be unwound and closing its file might block again.
          std::_Exit(1);
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      // Set under the mutex, so the change cannot slip in between the thread's check of the flag
      // and its sleep.
      done_ = true;
    }
    ended_.notify_one();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  // Must stay the last member: the thread starts in the constructor and uses the mutex, the
  // condition variable and the flag at once.
  std::thread thread_;
};

// Longest any test of this suite may take, its file's close included.
constexpr std::chrono::seconds kTestBound{20};

class AsyncFileTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    path_ = dir_ / "data.bin";
    std::vector<uint32_t> words(kBlocks * kBlock / 4);
    for (std::size_t i = 0; i < words.size(); ++i) {
      // A block holds 1024 words, so word 1023 is 0 and word 1024 is 1. A read can thus be checked
      // for having come from the right offset.
      words[i] = static_cast<uint32_t>(i / (kBlock / 4));  // every block holds its number
    }
    ASSERT_TRUE(testing::WriteWholeFile(path_, words.data(), words.size() * 4));
    // Only the two io_uring variants are skipped; the thread pool is tested on every machine. A
    // skip here keeps the test body from running.
    if (GetParam() != Backend::Threads && !linux_detail::UringAvailable()) {
      GTEST_SKIP() << "io_uring is refused on this machine";
    }
    file_ = Open();
    ASSERT_NE(file_, nullptr);
    harness_.file = file_.get();
  }

  // The restriction is a global switch and not part of the file, so it is set just before the open
  // and cleared right after it. Otherwise later tests would open a restricted ring too.
  std::unique_ptr<AsyncFile> Open() {
    if (GetParam() == Backend::Threads) return linux_detail::OpenThreadPoolFile(path_);
    if (GetParam() == Backend::UringBefore511) {
      linux_detail::RestrictUringForTesting(IORING_FEAT_EXT_ARG, false);
    }
    std::unique_ptr<AsyncFile> file = linux_detail::OpenUringFile(path_);
    linux_detail::RestrictUringForTesting(0, false);
    return file;
  }

  // Waits until `count` routines have run; false on a wait that ran none,
  // or after 10 s of waits that ran some.
  bool WaitFor(std::size_t count) {
    // One wait may run several routines, so seen can end up above count; tests that need an exact
    // number check it themselves. The deadline catches a backend that keeps completing something
    // but too slowly.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (harness_.seen.size() < count) {
      if (!file_->WaitAndComplete(5000) || std::chrono::steady_clock::now() > end) return false;
    }
    return true;
  }

  // First, so that it outlasts the file: the file's close may be what never ends.
  Watchdog watchdog_{kTestBound};
  testing::TempDir dir_;
  std::string path_;
  // Declared after dir_, so it is destroyed first and the file is closed while its folder still
  // exists.
  std::unique_ptr<AsyncFile> file_;
  Harness harness_;
};

TEST_P(AsyncFileTest, ThirtyTwoReadsInFlightCompleteOnTheCallingThreadWithTheirData) {
  std::vector<AsyncRequest> requests(kDepth);
  // Filled with a value that no block of the file holds, so a transfer that reports success
  // without delivering data is noticed.
  std::vector<std::vector<uint32_t>> buffers(kDepth, std::vector<uint32_t>(kBlock / 4, ~0u));
  for (uint32_t i = 0; i < kDepth; ++i) {
    // Blocks 255, 252 and so on down to 162: all different and in falling order, so a mixed-up
    // offset or buffer shows in the data.
    requests[i].offset = static_cast<uint64_t>(kBlocks - 1 - 3 * i) * kBlock;
    requests[i].user = &harness_;
    ASSERT_TRUE(file_->SubmitRead(buffers[i].data(), kBlock, &requests[i], &Record));
  }
  EXPECT_TRUE(harness_.seen.empty()) << "routines run only inside a wait";
  ASSERT_TRUE(WaitFor(kDepth));
  ASSERT_EQ(harness_.seen.size(), kDepth);
  for (const Seen& s : harness_.seen) {
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(s.bytes, kBlock);
    EXPECT_EQ(s.thread, std::this_thread::get_id());
  }
  for (uint32_t i = 0; i < kDepth; ++i) {
    const uint32_t block = kBlocks - 1 - 3 * i;
    // The first and the last word together show that the whole block arrived, not just its
    // beginning.
    EXPECT_EQ(buffers[i].front(), block);
    EXPECT_EQ(buffers[i].back(), block);
  }
  EXPECT_FALSE(file_->WaitAndComplete(0)) << "nothing is left";
  EXPECT_TRUE(file_->Close());
}

TEST_P(AsyncFileTest, SuccessorsQueuedInsideRoutinesKeepThirtyTwoInFlight) {
  std::vector<char> buffer(kBlock);
  harness_.buffer = &buffer;
  // The loop below takes 32 of these for the direct calls, which leaves 2968 for Refill to issue
  // from inside routines.
  harness_.toIssue = 3000;
  std::vector<AsyncRequest> requests(kDepth);
  for (AsyncRequest& request : requests) {
    request.user = &harness_;
    // The first request on each record, as the engine issues it: a direct call.
    --harness_.toIssue;
    ASSERT_TRUE(file_->SubmitRead(buffer.data(), kBlock, &request, &Refill));
    ++harness_.issued;
  }
  const auto start = std::chrono::steady_clock::now();
  // Every wait must find completions: a successor left unsubmitted would make
  // a wait run out of time with work outstanding.
  while (harness_.seen.size() < harness_.issued) {
    ASSERT_TRUE(file_->WaitAndComplete(5000))
        << harness_.seen.size() << " of " << harness_.issued;
  }
  // Bounds the whole chain. The single waits allow 5 s each, so without this a backend that stalls
  // on many of them could still pass.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(harness_.refusals, 0u);
  EXPECT_EQ(harness_.issued, 3000u);
  EXPECT_EQ(harness_.seen.size(), 3000u);
  // Equality checks both sides: the queue did reach 32, and successors never pushed it above that.
  EXPECT_EQ(harness_.maxOutstanding, kDepth);
  for (const Seen& s : harness_.seen) {
    ASSERT_EQ(s.error, 0);
    ASSERT_EQ(s.bytes, kBlock);
    ASSERT_EQ(s.thread, std::this_thread::get_id());
  }
}

TEST_P(AsyncFileTest, ReadsAtTheEndOfTheFileAreShort) {
  AsyncRequest tail, beyond;
  // 1048576 - 1000 = 1047576, so 1000 bytes remain before the end. The second read starts at 2 MiB
  // and finds none, which counts as success with zero bytes.
  tail.offset = kBlocks * kBlock - 1000;
  beyond.offset = 2 * kBlocks * kBlock;
  tail.user = beyond.user = &harness_;
  std::vector<char> a(kBlock), b(kBlock);
  ASSERT_TRUE(file_->SubmitRead(a.data(), kBlock, &tail, &Record));
  ASSERT_TRUE(file_->SubmitRead(b.data(), kBlock, &beyond, &Record));
  ASSERT_TRUE(WaitFor(2));
  for (const Seen& s : harness_.seen) {
    EXPECT_EQ(s.error, 0);
    // Told apart by record, because the two reads may complete in either order.
    EXPECT_EQ(s.bytes, s.request == &tail ? 1000u : 0u);
  }
}

TEST_P(AsyncFileTest, FailedTransferReportsItsErrorCode) {
  AsyncRequest request;
  request.user = &harness_;
  // The kernel refuses to read into an unmapped buffer.
  ASSERT_TRUE(file_->SubmitRead(nullptr, kBlock, &request, &Record));
  // The submission was accepted, so the failure must arrive through the routine, like any other
  // completion.
  ASSERT_TRUE(WaitFor(1));
  EXPECT_EQ(harness_.seen[0].error, EFAULT);
  EXPECT_EQ(harness_.seen[0].bytes, 0u);
}

TEST_P(AsyncFileTest, CancelAllAbortsEveryOutstandingRequest) {
  std::vector<AsyncRequest> requests(kDepth);
  std::vector<char> buffer(kBlock);
  for (AsyncRequest& request : requests) {
    request.user = &harness_;
    ASSERT_TRUE(file_->SubmitRead(buffer.data(), kBlock, &request, &Record));
  }
  // No wait has run since the submissions, so the test can demand ECANCELED for all 32. The
  // routines do not get lost: the next wait runs them.
  file_->CancelAll();
  ASSERT_TRUE(WaitFor(kDepth));
  for (const Seen& s : harness_.seen) {
    EXPECT_EQ(s.error, ECANCELED);
    EXPECT_EQ(s.bytes, 0u);
  }
  // The file stays usable.
  AsyncRequest again;
  again.user = &harness_;
  ASSERT_TRUE(file_->SubmitRead(buffer.data(), kBlock, &again, &Record));
  // One more than kDepth, since the 32 cancelled completions are still in seen.
  ASSERT_TRUE(WaitFor(kDepth + 1));
  EXPECT_EQ(harness_.seen.back().error, 0);
}

TEST_P(AsyncFileTest, CancelAllFromARoutineAbortsTheRest) {
  std::vector<AsyncRequest> requests(kDepth);
  std::vector<char> buffer(kBlock);
  harness_.cancelInFirstRoutine = true;
  for (AsyncRequest& request : requests) {
    request.user = &harness_;
    ASSERT_TRUE(file_->SubmitRead(buffer.data(), kBlock, &request, &Record));
  }
  ASSERT_TRUE(WaitFor(kDepth));
  EXPECT_EQ(harness_.seen[0].error, 0);
  // Whichever request came first, all later ones must report the cancel, even if the kernel had
  // finished them by then and the same wait was about to deliver them.
  for (std::size_t i = 1; i < harness_.seen.size(); ++i) {
    EXPECT_EQ(harness_.seen[i].error, ECANCELED) << i;
  }
}

TEST_P(AsyncFileTest, WaitWithNothingInFlightTimesOutRunningNothing) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(file_->WaitAndComplete(60));
  // The bound is 10 ms below the requested time, to allow for coarse timers; the point is that the
  // wait really waits and does not return at once.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

// An empty handler and not SIG_IGN, because an ignored signal is dropped by the kernel and
// interrupts nothing.
void IgnoreSignal(int) {}

TEST_P(AsyncFileTest, SignalsDoNotCutTheWaitShort) {
  struct sigaction action {};
  struct sigaction old {};
  action.sa_handler = &IgnoreSignal;  // no SA_RESTART: system calls see EINTR
  ASSERT_EQ(sigaction(SIGUSR1, &action, &old), 0);
  // The signal goes to this one thread; sent to the process, it could be delivered to another
  // thread and leave the wait undisturbed.
  const pthread_t waiter = pthread_self();
  // Signals arrive about 20, 40, 60, 80 and 100 ms after the start, all within the 200 ms wait. A
  // wait that gave up or lost time on EINTR would end well before 190 ms.
  std::thread poker([waiter] {
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      pthread_kill(waiter, SIGUSR1);
    }
  });
  const auto start = std::chrono::steady_clock::now();
  const bool result = file_->WaitAndComplete(200);
  const auto waited = std::chrono::steady_clock::now() - start;
  // Must come before the old action is restored: the default action of SIGUSR1 ends the process,
  // so a late signal would kill the test run.
  poker.join();
  sigaction(SIGUSR1, &old, nullptr);
  EXPECT_FALSE(result);
  EXPECT_GE(waited, std::chrono::milliseconds(190));
}

TEST_P(AsyncFileTest, WritesReachTheFileAndReadBack) {
  std::vector<AsyncRequest> requests(kDepth);
  std::vector<std::vector<uint32_t>> out(kDepth), in(kDepth);
  for (uint32_t i = 0; i < kDepth; ++i) {
    // Each block gets its own pattern, such as 0xA5000003 for request 3, so swapped buffers or
    // offsets show up in the comparison.
    out[i].assign(kBlock / 4, 0xA5000000u + i);
    in[i].assign(kBlock / 4, 0);
    // Every fifth block up to 155, which stays inside the 256 blocks, so the size of the file must
    // not change.
    requests[i].offset = static_cast<uint64_t>(i) * 5 * kBlock;
    requests[i].user = &harness_;
    ASSERT_TRUE(file_->SubmitWrite(out[i].data(), kBlock, &requests[i], &Record));
  }
  ASSERT_TRUE(WaitFor(kDepth));
  for (const Seen& s : harness_.seen) ASSERT_EQ(s.bytes, kBlock);
  ASSERT_TRUE(file_->Flush());
  // WaitFor counts entries in seen, so without the clear the second wait would be satisfied by the
  // 32 writes.
  harness_.seen.clear();
  for (uint32_t i = 0; i < kDepth; ++i) {
    // The records keep their offset and user pointer from the first round; a finished record may
    // be submitted again.
    ASSERT_TRUE(file_->SubmitRead(in[i].data(), kBlock, &requests[i], &Record));
  }
  ASSERT_TRUE(WaitFor(kDepth));
  for (uint32_t i = 0; i < kDepth; ++i) EXPECT_EQ(in[i], out[i]) << i;
  ASSERT_TRUE(file_->Close());
  // And through the file itself, bypassing the backend.
  const std::string bytes = testing::ReadWholeFile(path_);
  ASSERT_EQ(bytes.size(), kBlocks * kBlock);
  EXPECT_EQ(memcmp(bytes.data() + 5 * kBlock, out[1].data(), kBlock), 0);
}

// Writes to one file run one at a time in both backends; reads queued between
// and behind them must still all be served, in one hand-over.
TEST_P(AsyncFileTest, ReadsAndWritesQueuedTogetherAllComplete) {
  std::vector<AsyncRequest> requests(kDepth);
  std::vector<std::vector<uint32_t>> data(kDepth);
  for (uint32_t i = 0; i < kDepth; ++i) {
    // Two writes, then one read: requests 0 and 1 write, 2 reads, and so on, which makes 22 writes
    // and 10 reads.
    const bool write = i % 3 != 2;
    data[i].assign(kBlock / 4, write ? 0x5A000000u + i : 0u);
    // Only even blocks are used, each by one request, so no read depends on whether a write has
    // run before it.
    requests[i].offset = static_cast<uint64_t>(i) * 2 * kBlock;
    requests[i].user = &harness_;
    ASSERT_TRUE(write ? file_->SubmitWrite(data[i].data(), kBlock, &requests[i], &Record)
                      : file_->SubmitRead(data[i].data(), kBlock, &requests[i], &Record));
  }
  ASSERT_TRUE(WaitFor(kDepth));
  for (const Seen& s : harness_.seen) EXPECT_EQ(s.bytes, kBlock);
  for (uint32_t i = 2; i < kDepth; i += 3) {
    // Request 5 reads block 10, and SetUp filled that block with the number 10.
    EXPECT_EQ(data[i], std::vector<uint32_t>(kBlock / 4, i * 2)) << i;  // untouched blocks
  }
  ASSERT_TRUE(file_->Close());
  const std::string bytes = testing::ReadWholeFile(path_);
  ASSERT_EQ(bytes.size(), kBlocks * kBlock);
  // Looks at the first write of each group of three: blocks 0, 6, 12 and so on up to 60.
  for (uint32_t i = 0; i < kDepth; i += 3) {
    EXPECT_EQ(memcmp(bytes.data() + i * 2 * kBlock, data[i].data(), kBlock), 0) << i;
  }
}

TEST_P(AsyncFileTest, CloseWithRequestsInFlightDrainsWithoutRunningRoutines) {
  std::vector<AsyncRequest> requests(kDepth);
  std::vector<char> buffer(kBlock);
  for (AsyncRequest& request : requests) {
    request.user = &harness_;
    ASSERT_TRUE(file_->SubmitWrite(buffer.data(), kBlock, &request, &Record));
  }
  // The result is ignored, since it does not matter how many of the writes finish here; the aim is
  // that the kernel or the pool has work when the close comes.
  file_->WaitAndComplete(0);  // hands them over
  // Drops what the wait above recorded, so that anything in seen after the close must have been
  // run by the close itself.
  harness_.seen.clear();
  for (AsyncRequest& request : requests) {
    ASSERT_TRUE(file_->SubmitRead(buffer.data(), kBlock, &request, &Record));
  }
  // The close must wait for transfers in flight, because they use the caller's buffer, yet it runs
  // no routine, so the caller gets no callbacks from a file it is giving up.
  EXPECT_TRUE(file_->Close());
  EXPECT_TRUE(harness_.seen.empty());
  // Later calls fail without touching the request.
  AsyncRequest late;
  late.user = &harness_;
  EXPECT_EQ(file_->SubmitRead(buffer.data(), kBlock, &late, &Record).error(),
            std::errc::bad_file_descriptor);
  EXPECT_EQ(file_->Flush().error(), std::errc::bad_file_descriptor);
  EXPECT_EQ(file_->Close().error(), std::errc::bad_file_descriptor);
}

TEST_P(AsyncFileTest, SubmissionBeyondTheLimitIsRefusedWithAnError) {
  std::vector<AsyncRequest> requests(kMaxOutstanding + 1);
  std::vector<char> buffer(kBlock);
  for (unsigned i = 0; i < kMaxOutstanding; ++i) {
    requests[i].user = &harness_;
    ASSERT_TRUE(file_->SubmitRead(buffer.data(), kBlock, &requests[i], &Record)) << i;
  }
  requests.back().user = &harness_;
  // The refusal comes back from the call itself. No routine follows for this record, which the
  // exact count at the end confirms.
  EXPECT_EQ(file_->SubmitRead(buffer.data(), kBlock, &requests.back(), &Record).error(),
            std::errc::resource_unavailable_try_again);
  ASSERT_TRUE(WaitFor(kMaxOutstanding));
  EXPECT_EQ(harness_.seen.size(), kMaxOutstanding);
}

// Runs every TEST_P above once for each backend, with the label as the last part of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Backends, AsyncFileTest,
                         ::testing::Values(Backend::Uring, Backend::UringBefore511,
                                           Backend::Threads),
                         BackendLabel);

// io_uring_enter refused for good after the ring was set up (a seccomp
// filter, a container's policy; EINTR on every call included): every request
// ends with the reason within the first wait, a later one is refused with
// it, and the close returns at once instead of waiting for completions that
// can never come.
TEST(UringThatStopsAnswering, RequestsEndWithTheReasonAndTheCloseReturns) {
  if (!linux_detail::UringAvailable()) GTEST_SKIP() << "io_uring is refused on this machine";
  // No watchdog thread here: the children fork from a process of one thread,
  // and each is bounded by its own alarm.
  testing::TempDir dir;
  const std::string path = dir / "data.bin";
  std::vector<char> bytes(kBlocks * kBlock, 'd');
  ASSERT_TRUE(testing::WriteWholeFile(path, bytes.data(), bytes.size()));
  // Found out before the loop, so a file system that does not take direct I/O drops only the
  // direct cases and the cached ones still run.
  const bool direct = testing::TakesDirectIo(dir.path(), kBlock);

  // The child reports through its exit status, because a failed expectation there would not reach
  // this process. A failure prints the number, so "step 2" means kNothingRan. No value may equal
  // testing::kNoSeccomp, which is read as a reason to skip.
  enum Step { kOk, kNotOpened, kNothingRan, kNotAll, kWrongError, kSlow, kAccepted, kSlowClose };
  for (const int error : {EPERM, ENOSYS, EINTR}) {
    for (const IoMode io : {IoMode::Cached, IoMode::Direct}) {
      if (io == IoMode::Direct && !direct) continue;
      SCOPED_TRACE(std::string(strerror(error)) + (io == IoMode::Direct ? ", direct" : ""));
      std::unique_ptr<AsyncFile> file;
      Harness harness;
      // Carries no argument condition, so it covers every io_uring_enter. The low 16 bits of the
      // filter's return value hold the errno that the call then fails with.
      const testing::SeccompRule refuseEnter{
          __NR_io_uring_enter, std::nullopt,
          SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA)};
      const int status = testing::RunUnderSeccomp(
          {refuseEnter},
          [&] {
            // The ring has to be opened before the filter is in force: the open tries the ring
            // with a no-op and would fail if that call were refused.
            file = linux_detail::OpenUringFile(path, nullptr, io);
            return file != nullptr ? kOk : kNotOpened;
          },
          [&] {
            harness.file = file.get();
            std::vector<AsyncRequest> requests(kDepth);
            // Direct I/O needs aligned memory, and aligned_alloc wants a size that is a multiple
            // of the alignment. Every slice of one block is then aligned too.
            void* buffers = aligned_alloc(kBlock, kDepth * kBlock);
            for (uint32_t i = 0; i < kDepth; ++i) {
              requests[i].offset = i * kBlock;
              requests[i].user = &harness;
              if (!file->SubmitRead(static_cast<char*>(buffers) + i * kBlock, kBlock,
                                    &requests[i], &Record)) {
                return kAccepted;
              }
            }
            const auto start = std::chrono::steady_clock::now();
            if (!file->WaitAndComplete(1000)) return kNothingRan;
            // Half of the 1000 ms time-out, so a wait that just ran out of time is told apart from
            // one that noticed the refusal.
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500)) {
              return kSlow;
            }
            // A single wait must end all 32 requests; there is no second one to collect the rest.
            if (harness.seen.size() != kDepth) return kNotAll;
            for (const Seen& seen : harness.seen) {
              if (seen.error != error || seen.bytes != 0) return kWrongError;
            }
            // Once the ring is known to be dead, a new request is turned away by the call itself,
            // with the same errno the earlier ones got.
            AsyncRequest late;
            late.user = &harness;
            if (file->SubmitRead(buffers, kBlock, &late, &Record).error().value() != error) {
              return kAccepted;
            }
            const auto closing = std::chrono::steady_clock::now();
            (void)file->Close();
            if (std::chrono::steady_clock::now() - closing > std::chrono::milliseconds(500)) {
              return kSlowClose;
            }
            free(buffers);
            return kOk;
          });
      if (testing::ExitedWith(status, testing::kNoSeccomp)) GTEST_SKIP() << "no seccomp here";
      EXPECT_TRUE(testing::ExitedWith(status, kOk))
          << (WIFEXITED(status) ? "step " + std::to_string(WEXITSTATUS(status))
                                : "killed by signal " + std::to_string(WTERMSIG(status)));
    }
  }
}

// Sets an environment variable for the length of a scope. The name is kept as a pointer, so it
// must outlive the object, as a string literal does.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The value is copied before setenv, which may invalidate the pointer from getenv. The flag
    // tells an unset variable from one set to an empty string, so the destructor can restore
    // either.
    if (const char* old = getenv(name)) old_ = old, had_ = true;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// Each block has its own scope, so the variable is back to its old value before the next choice is
// made.
TEST(OpenAsync, PicksTheBackendByEnvironment) {
  testing::TempDir dir;
  const std::string path = dir / "f";
  ASSERT_TRUE(testing::WriteWholeFile(path, "abcd", 4));
  {
    ScopedEnv env("VQX_ASYNC", "threads");
    auto file = SystemFileService().OpenAsync(path);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(AsyncBackendName(*file), "threads");
  }
  {
    ScopedEnv env("VQX_ASYNC", "uring");
    auto file = SystemFileService().OpenAsync(path);
    if (linux_detail::UringAvailable()) {
      ASSERT_NE(file, nullptr);
      EXPECT_STREQ(AsyncBackendName(*file), "io_uring");
    } else {
      // A forced io_uring must not fall back to the pool: the caller gets null instead.
      EXPECT_EQ(file, nullptr);
    }
  }
  {
    // An empty value forces nothing: io_uring where it works, otherwise the pool, and never null
    // for a good file.
    ScopedEnv env("VQX_ASYNC", "");
    auto file = SystemFileService().OpenAsync(path);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(AsyncBackendName(*file), linux_detail::UringAvailable() ? "io_uring" : "threads");
  }
}

TEST(OpenAsync, RefusesWhatIsNotAnExistingRegularFile) {
  testing::TempDir dir;
  ASSERT_TRUE(testing::WriteWholeFile(dir / "real", "x", 1));
  // The link points to a regular file that would open by its own name, so only the link itself can
  // be the reason for the refusal.
  ASSERT_EQ(symlink((dir / "real").c_str(), (dir / "link").c_str()), 0);
  // Once with the pool forced and once with the automatic choice, so the refusal does not hang on
  // which backend would be taken.
  for (const char* env : {"threads", ""}) {
    ScopedEnv scoped("VQX_ASYNC", env);
    EXPECT_EQ(SystemFileService().OpenAsync(dir / "missing"), nullptr) << env;
    EXPECT_EQ(SystemFileService().OpenAsync(dir.path()), nullptr) << env;
    EXPECT_EQ(SystemFileService().OpenAsync(dir / "link"), nullptr) << env;
  }
}

}  // namespace
}  // namespace vqx::platform
