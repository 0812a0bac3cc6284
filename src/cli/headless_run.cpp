#include "cli/headless_run.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "bench/bench_tests.h"
#include "bench/drive_device.h"
#include "bench/engine.h"
#include "bench/random_source.h"
#include "bench/run.h"
#include "bench/run_request.h"
#include "cli/cli_options.h"
#include "cli/cli_window.h"
#include "cli/details_format.h"
#include "cli/drive_choice.h"
#include "cli/history_commands.h"
#include "cli/cli_language.h"
#include "cli/progress.h"
#include "cli/result_format.h"
#include "cli/result_svg.h"
#include "cli/run_outcome.h"
#include "cli/version_text.h"
#include "platform/clock.h"
#include "platform/console_output.h"
#include "platform/console_signals.h"
#include "platform/drive_devices.h"
#include "platform/file_service.h"
#include "platform/locale_id.h"
#include "platform/process.h"
#include "platform/standard_streams.h"
#include "platform/whole_file.h"
#include "platform/worker_thread.h"
#include "platform/system_facts.h"
#include "history/history_path.h"
#include "history/run_record_of.h"
#include "history/run_storing.h"
#include "sysinfo/os_name.h"
#include "sysinfo/product.h"
#include "sysinfo/report.h"
#include "sysinfo/resource_paths.h"

namespace vqx::cli {
namespace {

constexpr const char* PROGRAM = "vqx-cli";
// How long a second stop request gives the run to clean up before the process
// ends without it.
constexpr auto SECOND_STOP_GRACE = std::chrono::milliseconds(700);

// Every line of a message starts with the program's name, the lines a
// failure adds to say why included. Its texts come from language files and
// paths: their control characters never reach the terminal.
std::string Prefixed(const std::string& message) {
  const std::string text = platform::TerminalText(message);
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (!out.empty()) out += '\n';
    out += std::string(PROGRAM) + ": " + text.substr(start, end - start);
    start = end + 1;
  }
  return out;
}

int Fail(const std::string& text) {
  std::cerr << Prefixed(text) << '\n';
  return EXIT_FAILED;
}

// Standard output is where the results go; when they cannot be written (a
// full disk behind a redirection, a closed pipe) the run has failed.
int PrintOut(const std::string& text) {
  if (const platform::Status written = platform::WriteAll(1, text); !written) {
    return Fail("the results could not be written\n" + written.error().message() +
                ": standard output");
  }
  return EXIT_OK;
}

// A second stop request: the pass is cut short so the run cleans up at once;
// a run that still has not ended (its drive does not answer: a read or a
// flush that never returns) is left, and the process ends saying what stays.
void EndRunNow(bench::Run& run, Progress& progress) {
  run.CutShort();
  const auto end = std::chrono::steady_clock::now() + SECOND_STOP_GRACE;
  while (!run.Ended()) {
    if (std::chrono::steady_clock::now() >= end) {
      progress.Clear();
      const std::string left = run.LeftBehindText();
      if (!left.empty()) std::cerr << Prefixed(left) << '\n';
      platform::EndProcessNow(EXIT_STOPPED);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The window's report of the run, as Linux text; a line break after its last
// line (which has none without a comment) keeps the shell's prompt off it.
std::string ReportText(const bench::RunResult& result, const CliOptions& options) {
  sysinfo::ReportInputs inputs = sysinfo::ReportInputsNow();
  for (int i = 0; i < bench::SCORE_COUNT; ++i) inputs.scores[i] = result.results[i].mbps;
  inputs.testSizeText = std::to_string(options.sizeMb);
  inputs.driveCapacityText = result.capacity;
  inputs.testDataMode = options.dataMode;
  inputs.ioMode = options.ioMode;
  inputs.testNumberText = std::to_string(options.passes);
  inputs.comment = options.comment;
  std::string text = sysinfo::WithLinuxLineEnds(sysinfo::ComposeReport(inputs));
  if (text.back() != '\n') text += '\n';
  return text;
}

// The folder of --svg's file must be there before the run, so that a typing
// error costs no run; what else stops the write is found when it is written.
std::optional<std::string> CheckPictureFolder(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) return std::nullopt;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  if (std::filesystem::is_directory(status)) return std::nullopt;
  if (!std::filesystem::exists(status)) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  } else if (!error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  return "the picture cannot be written\n" + error.message() + ": " + folder.string();
}

// Written whole beside its name and renamed over it, so a failure leaves
// nothing (and an older picture as it was).
int WritePicture(const RunSummary& summary) {
  const std::string& path = summary.options.svg;
  if (const platform::Status saved = platform::SaveWholeFile(path, ResultSvg(summary)); !saved) {
    return Fail("the picture could not be written\n" + saved.error().message() + ": " + path);
  }
  return EXIT_OK;
}

int ListDrivesCommand(bool showSerial) {
  std::string lines;
  for (const platform::Drive& drive : platform::ListDrives()) {
    std::optional<uint64_t> total;
    if (auto space = platform::SystemFileService().QueryDiskSpace(drive.mountPoint)) {
      total = space->totalBytes;
    }
    const bench::DriveDevice device = bench::DriveDeviceOf(
        platform::SystemDriveDevices().DevicesOf(drive.mountPoint), showSerial);
    lines += DriveLine(drive, total, bench::DeviceLine(device)) + '\n';
  }
  return PrintOut(lines);
}


// The folder without symlinks, or why it cannot hold a run.
std::optional<std::string> RealFolder(const std::string& path, std::string* why = nullptr) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  if (!error && !std::filesystem::is_directory(real, error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (!error) return real.string();
  if (why != nullptr) {
    *why = (error == std::errc::no_such_file_or_directory
                ? "the folder \"" + path + "\" does not exist"
                : "the folder \"" + path + "\" cannot be used") +
           "\n" + error.message() + ": " + path;
  }
  return std::nullopt;
}

// Where a run goes: the folder it makes its own folder in, the file system
// that folder is on, and the drive's letter as its label. Returns an error
// text, or fills `target`.
std::optional<std::string> ChooseTarget(const CliOptions& options, bench::RunLocation& target,
                                        std::optional<platform::Drive>& chosen) {
  const std::vector<platform::Drive> drives = platform::ListDrives();
  if (!options.dir.empty()) {
    std::string why;
    auto folder = RealFolder(options.dir, &why);
    if (!folder) return why;
    const auto drive = DriveHoldingPath(drives, *folder);
    chosen = drive;
    target.letter = drive ? drive->letter : 'C';
    target.folder = *folder;
    target.listed = platform::FileSystemOf(*folder);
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
  chosen = drive;
  target.letter = drive->letter;
  target.folder = drive->testLocation;
  target.listed = drive->testLocationId;
  return std::nullopt;
}

// A live line on a terminal that understands it (not TERM=dumb: an editor's
// shell buffer), one line per status elsewhere, for logs and scripts.
Progress::Mode ProgressModeOf(const CliOptions& options) {
  if (options.quiet) return Progress::Mode::Quiet;
  const char* term = std::getenv("TERM");
  const bool dumb = term != nullptr && std::string(term) == "dumb";
  return platform::IsTerminal(2) && !dumb ? Progress::Mode::Live : Progress::Mode::Lines;
}

LiveTerminal LiveTerminalOf(const bench::RunSpec& spec, const bench::Run& run) {
  const bench::BenchTest& test = bench::BENCH_TESTS[spec.test];
  LiveTerminal live;
  live.clock = &platform::SystemClock();
  live.columns = [] { return platform::TerminalColumns(2); };
  live.mbps = [&run] { return run.LiveMbps(); };
  live.preparedBytes = [&run] { return run.PreparedBytes(); };
  live.sizeBytes = spec.sizeBytes;
  live.firstSlot = test.firstSlot < 0 ? 0 : test.firstSlot;
  live.directions = test.firstSlot < 0 ? bench::SCORE_COUNT : 2;
  live.passCount = spec.passes;
  live.passMs = spec.passLengthMs;
  return live;
}

// The history file of the options, else the user's.
std::string HistoryPath(const CliOptions& options) {
  return options.historyFile.empty() ? history::DefaultHistoryPath() : options.historyFile;
}

// Adds the run to the history when it is one to keep; a history that cannot
// take it costs the run nothing but a warning.
void StoreInHistory(const bench::RunResult& result, const CliOptions& options,
                    const std::optional<platform::Drive>& drive, bool stopped, bool failed,
                    const bench::RunTexts& texts) {
  std::string os;
  sysinfo::ComposeOsName(os);
  history::RunContext context = history::ContextNow(os);
  context.drive = history::DriveRecordOf(drive ? &*drive : nullptr, result.spec.location.letter);
  context.comment = options.comment;
  context.stopped = stopped && !result.testsFinished;
  const history::RunRecord record = history::RecordOfRun(result, context);
  if (!history::ShouldStore(result.testsFinished, context.stopped, failed, record)) return;
  const std::string warning =
      options.store.empty() ? history::StoreRun(HistoryPath(options), record, texts)
                            : history::SendRun(options.store, HistoryPath(options), record, texts);
  if (!warning.empty()) std::cerr << Prefixed(warning) << '\n';
}

int HistoryCommandMain(const CliOptions& options) {
  const std::string path = HistoryPath(options);
  if (!options.store.empty()) {
    const CommandOutput output = RunServerHistoryCommand(options, path);
    if (!output.err.empty()) std::cerr << Prefixed(output.err) << '\n';
    if (output.exitCode != EXIT_OK) return output.exitCode;
    return PrintOut(output.out);
  }
  if (path.empty()) {
    return Fail("there is no history file: neither XDG_DATA_HOME nor HOME is set (give "
                "--history-file)");
  }
  const CommandOutput output = RunHistoryCommand(options, path);
  if (!output.err.empty()) std::cerr << Prefixed(output.err) << '\n';
  if (output.exitCode != EXIT_OK) return output.exitCode;
  return PrintOut(output.out);
}

int RunBenchmark(const CliOptions& options, const std::string& languagePath,
                 platform::StopSignals& stops) {
  bench::RunSpec spec;
  std::optional<platform::Drive> drive;
  if (auto error = ChooseTarget(options, spec.location, drive)) return Fail(*error);
  if (!options.svg.empty()) {
    if (auto error = CheckPictureFolder(options.svg)) return Fail(*error);
  }
  spec.sizeBytes = static_cast<uint64_t>(options.sizeMb) << 20;
  spec.passes = options.passes;
  spec.passLengthMs = options.passMs;
  spec.dataMode = options.dataMode;
  spec.ioMode = options.ioMode;
  spec.test = static_cast<std::size_t>(options.test);
  spec.keepSerial = options.showSerial;

  CliWindow window;
  if (!window.Ready()) return Fail("the system refused an event queue for the run");

  bench::RunServices services;
  // VQX_DETAILS=0 runs without timing requests, to compare the scores with.
  const char* details = std::getenv("VQX_DETAILS");
  services.recordDetails = details == nullptr || std::string(details) != "0";
  const std::string englishPath = EnglishLanguagePath(sysinfo::SystemResourceFolder());
  const bench::RunTexts texts = bench::LoadRunTexts(languagePath, englishPath);
  bench::Run run(spec, texts, services, window);

  Progress progress(std::cerr, ProgressModeOf(options), LiveTerminalOf(spec, run));
  bool stopping = false;
  window.onStatus = [&](const std::string& status) {
    if (!stopping) progress.Show(status);
  };
  window.onPassBegin = [&](const bench::PassBegin& begin) {
    if (!stopping) progress.PassBegins(begin);
  };
  window.onTick = [&] { return progress.Tick(); };
  window.onFailure = [&](const std::string& text) { progress.Line(Prefixed(text)); };
  window.onNotice = [&](const std::string& text) { progress.Notice(Prefixed(text)); };
  window.onStopRequest = [&] {
    // One after the end of the run changes nothing.
    if (window.Done()) return;
    if (stopping) return EndRunNow(run, progress);
    stopping = true;
    run.RequestStop();
    progress.Stopping("Stopping...");
  };

  RunIdentity identity;
  identity.version = sysinfo::PRODUCT_VERSION;
  identity.startedAt = IsoUtcText(platform::UtcTimeNow());
  identity.host = platform::ReadHostName().value_or("");
  // A process that ends without the worker (a drive that does not answer)
  // leaves through EndProcessNow, which destroys nothing under it.
  if (!run.Start(platform::BeginWorkerThread)) {
    return Fail("the benchmark thread could not be started");
  }
  window.Run([&run] { return run.Ended(); }, &stops);
  progress.Clear();

  const bench::RunResult& result = window.Result();
  const RunOutcome outcome = OutcomeOf({stopping, window.Failed(), result.testsFinished});
  if (!options.noHistory) StoreInHistory(result, options, drive, stopping, window.Failed(), texts);
  if (!outcome.printResults) return outcome.exitCode;

  RunSummary summary;
  summary.options = options;
  summary.location = spec.location.folder;
  summary.driveLetter = spec.location.letter;
  summary.capacity = result.capacity;
  summary.device = result.device;
  for (int i = 0; i < bench::SCORE_COUNT; ++i) {
    summary.scores[i] = result.results[i].mbps;
    summary.shares[i] = result.results[i].share;
  }
  summary.details = bench::DetailsOf(result);
  identity.backend = result.queuedBackend;
  summary.identity = identity;
  sysinfo::ComposeOsName(summary.os);
  std::string out = options.report ? ReportText(result, options)
                    : options.json ? FormatJson(summary)
                                   : FormatTable(summary);
  if (options.report && options.details) out += "\n" + LatencyTableText(summary.details);
  if (PrintOut(out) != EXIT_OK) return EXIT_FAILED;
  if (!options.svg.empty() && WritePicture(summary) != EXIT_OK) return EXIT_FAILED;
  return outcome.exitCode;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args) {
  // First, before any thread exists, so that every thread inherits the mask.
  platform::StopSignals stops;
  platform::IgnoreWriteFaultSignals();
  ParseResult parsed = ParseArguments(args, std::getenv("VQX_PASS_MS"));
  if (!parsed.ok) {
    std::cerr << UsageErrorText(parsed.error);
    return EXIT_BAD_ARGUMENTS;
  }
  // Standard output was closed at the start (it is /dev/null now): results
  // would go nowhere, so nothing runs.
  if (platform::StandardStreamWasClosed(1)) {
    return Fail("the results could not be written\nstandard output was closed when vqx-cli started");
  }
  if (parsed.options.help) return PrintOut(UsageText());
  if (parsed.options.version) return PrintOut(VersionText(ThisBuild()));
  const CliLanguage language =
      ChooseCliLanguage(LanguageFolder(sysinfo::SystemResourceFolder()), parsed.options.lang,
                        platform::UserDefaultLocaleId());
  if (!language.error.empty()) {
    std::cerr << UsageErrorText(language.error);
    return EXIT_BAD_ARGUMENTS;
  }
  if (parsed.options.listDrives) return ListDrivesCommand(parsed.options.showSerial);
  if (parsed.options.history != HistoryCommand::None) return HistoryCommandMain(parsed.options);
  return RunBenchmark(parsed.options, language.path, stops);
}

}  // namespace vqx::cli
