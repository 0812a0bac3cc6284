#include "cli/headless_run.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "bench/engine.h"
#include "cli/cli_options.h"
#include "cli/cli_window.h"
#include "cli/drive_choice.h"
#include "cli/message_texts.h"
#include "cli/progress.h"
#include "cli/result_format.h"
#include "platform/clock.h"
#include "platform/console_signals.h"
#include "platform/file_service.h"
#include "platform/locale_id.h"
#include "platform/process.h"
#include "platform/worker_thread.h"

namespace vqx::cli {
namespace {

constexpr const char* PROGRAM = "vqx-cli";

int Fail(const std::string& text) {
  std::cerr << PROGRAM << ": " << text << '\n';
  return EXIT_FAILED;
}

platform::WorkerEntry EntryPoint(TestSet test) {
  switch (test) {
    case TestSet::Sequential:
      return bench::BenchWorkerSequential;
    case TestSet::Random512KB:
      return bench::BenchWorkerRandom512KB;
    case TestSet::Random4KB:
      return bench::BenchWorkerRandom4KB;
    case TestSet::Random4KB32QD:
      return bench::BenchWorkerRandom4KB32QD;
    case TestSet::All:
      break;
  }
  return bench::BenchWorkerAll;
}

int ListDrivesCommand() {
  for (const platform::Drive& drive : platform::ListDrives()) {
    std::optional<uint64_t> total;
    if (auto space = platform::SystemFileService().QueryDiskSpace(drive.mountPoint)) {
      total = space->totalBytes;
    }
    std::cout << DriveLine(drive, total) << '\n';
  }
  return EXIT_OK;
}

// Where a run goes: the letter given to the engine, the folder it makes its own
// folder in, and the locator that tells the engine that folder.
struct Target {
  char letter = 'C';
  std::string location;
  std::unique_ptr<platform::DriveLocator> ownLocator;  // set for --dir
  platform::DriveLocator* locator = nullptr;
};

std::optional<std::string> RealFolder(const std::string& path) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error || !std::filesystem::is_directory(real, error) || error) return std::nullopt;
  return real.string();
}

// Returns an error text, or fills `target`.
std::optional<std::string> ChooseTarget(const CliOptions& options, Target& target) {
  const std::vector<platform::Drive> drives = platform::ListDrives();
  if (!options.dir.empty()) {
    auto folder = RealFolder(options.dir);
    if (!folder) return "the folder \"" + options.dir + "\" does not exist";
    if (auto drive = DriveHoldingPath(drives, *folder)) target.letter = drive->letter;
    target.location = *folder;
    target.ownLocator = std::make_unique<FolderLocator>(*folder);
    target.locator = target.ownLocator.get();
    return std::nullopt;
  }
  std::optional<platform::Drive> drive;
  if (options.driveLetter != 0) {
    for (const platform::Drive& d : drives) {
      if (d.letter == options.driveLetter) drive = d;
    }
    if (!drive) {
      return std::string("there is no drive ") + options.driveLetter + ": (see --list-drives)";
    }
  } else {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    auto folder = error ? std::nullopt : RealFolder(here.string());
    if (folder) drive = DriveHoldingPath(drives, *folder);
    if (!drive) return "no drive holds the current folder; choose one with --drive or --dir";
  }
  if (drive->testLocation.empty()) {
    return std::string("drive ") + drive->letter + ": has no folder this user may write to";
  }
  target.letter = drive->letter;
  target.location = drive->testLocation;
  target.locator = &platform::SystemDriveLocator();
  return std::nullopt;
}

int RunBenchmark(const CliOptions& options, const std::string& languagePath,
                 platform::StopSignals& stops) {
  Target target;
  if (auto error = ChooseTarget(options, target)) return Fail(*error);

  CliWindow window;
  if (!window.Ready()) return Fail("the system refused a timer for the passes");

  bench::EngineServices services;
  services.files = &platform::SystemFileService();
  services.clock = &platform::SystemClock();
  services.drives = target.locator;
  services.passLengthMs = options.passMs;
  services.appName = PROGRAM;
  bench::SetEngineServices(services);

  static bench::BenchmarkContext context;  // outlives the worker whatever happens
  context.window = &window;
  context.testDrive = std::string(1, target.letter);
  context.testSizeText = std::to_string(options.sizeMb);
  context.testNumberIndex = options.passes - 1;
  context.testDataMode.store(options.dataMode);
  context.ioMode.store(options.ioMode);
  ApplyMessageTexts(
      LoadMessageTexts(languagePath, EnglishLanguagePath(platform::ExecutableDir())), context);

  Progress progress(std::cerr, platform::IsTerminal(2));
  bool stopping = false;
  window.onMessage = [&](const bench::BenchMessage& message) {
    if (message.id == bench::WM_BENCH_STATUS && message.status && !message.status->empty() &&
        !stopping) {
      progress.Show(*message.status);
    }
  };
  window.onFailure = [&](const std::string& text) { progress.Line(text); };
  window.onStopRequest = [&] {
    // A second request changes nothing; one after the end of the run neither.
    if (stopping || window.Done()) return;
    stopping = true;
    context.running.store(0);
    progress.Show("Stopping...");
  };

  // The worker clears `worker` as its last step, possibly before the start call
  // has returned here; a placeholder set beforehand and swapped for the thread
  // only while it is still in place keeps that clearing from being overwritten.
  auto* const placeholder = reinterpret_cast<platform::WorkerThread*>(&context);
  context.running.store(1);
  context.worker.store(placeholder);
  platform::WorkerThread* thread = platform::BeginWorkerThread(EntryPoint(options.test), &context);
  if (thread == nullptr) {
    context.worker.store(nullptr);
    context.running.store(0);
    return Fail("the benchmark thread could not be started");
  }
  platform::WorkerThread* expected = placeholder;
  context.worker.compare_exchange_strong(expected, thread);

  window.Run(context, &stops);
  progress.Clear();

  if (stopping) return EXIT_STOPPED;
  if (window.Failed()) return EXIT_FAILED;

  RunSummary summary;
  summary.options = options;
  summary.location = target.location;
  summary.driveLetter = target.letter;
  summary.capacity = context.driveCapacityText.Get();
  for (int i = 0; i < bench::SCORE_COUNT; ++i) {
    summary.scores[i] = context.score[i].load();
    summary.shares[i] = context.driveShare.Get(i);
  }
  std::cout << (options.json ? FormatJson(summary) : FormatTable(summary));
  std::cout.flush();
  return EXIT_OK;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args) {
  // First, before any thread exists, so that every thread inherits the mask.
  platform::StopSignals stops;
  ParseResult parsed = ParseArguments(args);
  if (!parsed.ok) {
    std::cerr << PROGRAM << ": " << parsed.error << "\n\n" << UsageText();
    return EXIT_BAD_ARGUMENTS;
  }
  if (parsed.options.help) {
    std::cout << UsageText();
    return EXIT_OK;
  }
  const CliLanguage language =
      ChooseCliLanguage(LanguageFolder(platform::ExecutableDir()), parsed.options.lang,
                        platform::UserDefaultLocaleId());
  if (!language.error.empty()) {
    std::cerr << PROGRAM << ": " << language.error << "\n\n" << UsageText();
    return EXIT_BAD_ARGUMENTS;
  }
  if (parsed.options.listDrives) return ListDrivesCommand();
  return RunBenchmark(parsed.options, language.path, stops);
}

}  // namespace vqx::cli
