#pragma once
// One run: made from a RunSpec by a front end, executed on a worker thread,
// and the owner of everything the run needs until it ends (its folder and
// file, its buffer, the record of its details, the cause of a failure and its
// result). What it finds it tells its RunObserver.
//
// Execute prepares the test file, runs the spec's tests while the run goes on
// and always cleans up; OnDone is its last word. Stop requests, the cut of a
// second request and what a stuck run leaves behind may be asked from any thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "bench/random_source.h"
#include "bench/run_observer.h"
#include "bench/run_recorder.h"
#include "bench/run_result.h"
#include "bench/run_request.h"
#include "bench/run_texts.h"
#include "bench/shared_text.h"
#include "platform/clock.h"
#include "platform/drive_devices.h"
#include "platform/file_service.h"
#include "platform/io_counters.h"
#include "platform/system_facts.h"
#include "platform/worker_thread.h"

namespace vqx::bench {

// The services a run reaches the system through; absent ones are the system's.
struct RunServices {
  platform::FileService* files = nullptr;
  platform::Clock* clock = nullptr;
  platform::IoCounterSource* counters = nullptr;  // what the drive served
  platform::DriveDeviceReader* devices = nullptr;  // which drive it is (RunResult::device)
  RandomSource* random = nullptr;  // the front end's; a run of its own otherwise
  // Time every 4 KB request and the speed of every 250 ms (the result's details).
  bool recordDetails = true;
  // The local time a run starts at (RunResult::startedAt); null: the system's.
  platform::LocalDateTime (*localTime)() = nullptr;
};

inline constexpr uint32_t SEQUENTIAL_BLOCK_SIZE = 1u << 20;  // also the size of the buffer
inline constexpr uint32_t DIRECT_IO_UNIT = 4096;  // the smallest transfer of any test
// The fixed text (in no language file) of a run that got no buffer.
inline constexpr const char* BUFFER_ALLOCATION_FAILED_TEXT = "Failed VirtualAlloc().";

// "a/b" of a folder and a name in it.
std::string JoinPath(const std::string& folder, const std::string& name);

class Run {
 public:
  Run(RunSpec spec, RunTexts texts, RunServices services, RunObserver& observer);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Starts Execute on a worker thread; false (and the run ended, having told
  // the observer nothing) when no thread could be started.
  using ThreadStarter = std::function<platform::WorkerThread*(std::function<void()>)>;
  bool Start(const ThreadStarter& starter);
  // The whole run on the calling thread: Prepare, the spec's tests while the
  // run goes on, CleanUp, and OnDone.
  void Execute();
  // Execute's first and last steps, for tests that look between them.
  void Prepare();
  void CleanUp();

  // --- Any thread ---
  // Asks the run to end at its next checkpoint; true when it was going on.
  bool RequestStop();
  // For a second stop request: besides stopping the run, ends its pass at the
  // next checkpoint and starts no further one (not even the scored pass that
  // follows a warm-up), so the worker goes on to its clean-up at once.
  void CutShort();
  // Execute has returned, or the run never started: the object may go.
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  // What a process that must end at once (a disk that does not answer) leaves
  // behind: the test file once it is named, else the run's folder once
  // created; empty when the run holds nothing on the disk.
  std::string LeftBehindPath() const { return leftBehind_.Get(); }
  // The texts' driveNotAnswering filled in with that path, or "".
  std::string LeftBehindText() const;
  const RunSpec& Spec() const { return spec_; }
  // The speed of the running direction's last whole 250 ms slice in MB/s;
  // negative when there is none yet (or details are not recorded).
  double LiveMbps() const { return recorder_.LiveMbps(); }
  // How much of the test file the preparation has written so far.
  uint64_t PreparedBytes() const { return preparedBytes_.load(std::memory_order_relaxed); }

  // --- The worker's: the passes and the preparation ---
  bool Going() const { return going_.load(std::memory_order_acquire); }
  const RunTexts& Texts() const { return texts_; }
  platform::Clock& Clock() { return *clock_; }
  platform::FileService& Files() { return *files_; }
  platform::IoCounterSource& Counters() { return *counters_; }
  uint32_t NextRandom() { return random_->Next(); }
  platform::IoMode FileIoMode() const { return PlatformIoMode(spec_.ioMode); }
  void* Buffer() const { return buffer_; }
  uint64_t SizeBytes() const { return spec_.sizeBytes; }
  uint64_t SequentialBlocks() const { return spec_.sizeBytes >> 20; }
  const std::string& FolderPath() const { return folderPath_; }
  // The file system of the run's open folder, {} before it exists.
  platform::FileSystemId FolderFileSystem() const {
    return folder_ ? folder_->FileSystem() : platform::FileSystemId{};
  }
  const std::string& FilePath() const { return filePath_; }
  RunRecorder& Recorder() { return recorder_; }
  RunResult& Result() { return result_; }

  // Opens the test file for a pass; on failure the cause is noted and nothing returned.
  std::unique_ptr<platform::File> OpenTestFile(platform::AccessHint hint);
  std::unique_ptr<platform::AsyncFile> OpenTestFileAsync();
  // The start of a pass: its clock reading (t0), from which the pass lasts
  // the spec's pass length.
  uint32_t StartPass();
  // Whether the pass started last goes on: its length has not run out and no
  // cut came. One clock reading.
  bool PassGoesOn() {
    return !cutShort_.load(std::memory_order_acquire) &&
           clock_->NowMs() - passStartMs_ < spec_.passLengthMs;
  }
  bool CutShortAsked() const { return cutShort_.load(std::memory_order_acquire); }
  // Notes why the next failure happens, for the second line of its message.
  void NoteCause(const std::error_code& cause, const std::string& path);
  const std::error_code& NotedCause() const { return cause_; }
  // Tells the observer `text` with the noted cause, waits for it, ends the run.
  void Fail(const std::string& text);
  // The failure as the observer is told it: `text`, with the cause in words.
  RunFailure FailureOf(const std::string& text, const std::error_code& cause,
                       const std::string& path) const;
  void PostStatus(const std::string& status) { observer_.OnStatus(status); }
  void PostPassBegin(const PassBegin& begin) { observer_.OnPassBegin(begin); }
  void PostScore() { observer_.OnScore(result_); }

 private:
  void RemoveLeftovers();
  bool CreateFolder();
  std::unique_ptr<platform::File> CreateTestFile(platform::IoMode io);
  bool ProbeWritability();
  bool CheckIoMode();
  void FillBuffer();
  bool WriteTestFile();

  const RunSpec spec_;
  const RunTexts texts_;
  const RunServices services_;
  RunObserver& observer_;
  platform::FileService* files_;
  platform::Clock* clock_;
  platform::IoCounterSource* counters_;
  RandomSource ownRandom_;
  RandomSource* random_;

  std::atomic<bool> going_{true};
  std::atomic<bool> cutShort_{false};
  std::atomic<bool> ended_{false};
  std::atomic<uint64_t> preparedBytes_{0};
  SharedText leftBehind_;

  // Worker only.
  uint32_t passStartMs_ = 0;
  void* buffer_ = nullptr;
  // The drive as the drive list names it ("F: /mnt/f": its letter and the
  // folder the run works in), for messages about the drive as a whole.
  std::string driveLabel_;
  std::string folderPath_;
  std::string filePath_;
  std::string fileName_;  // filePath_'s last component
  // The run's own folder, open from its creation to the clean-up; the test
  // file is reached only through it. Null when the run made no folder.
  std::unique_ptr<platform::TestFolder> folder_;
  // The test file exists: this run created it and has not removed it yet.
  bool fileCreated_ = false;
  std::error_code cause_;
  std::string causePath_;
  RunRecorder recorder_;
  RunResult result_;
};

}  // namespace vqx::bench
