// Runs the real vqx-cli on fresh temporary folders.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/run_result.h"
#include "platform/drive_devices.h"
#include "platform/ini_file.h"
#include "run_process.h"

namespace vqx::cli {
namespace {

namespace fs = std::filesystem;
using testing::ProcessOptions;
using testing::RunProcess;

// The build supplies the path of the program. EnglishText and the language test also derive the
// folder of the language files from it.
const std::string CLI = VQX_CLI_PATH;

// Owns a fresh folder for one scope and deletes it with its contents, also when an assertion or a
// skip leaves the test early. A file system mounted on it has to be unmounted before that.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vqx-cli-e2e-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and that same
    // string is then the path. On failure the path stays empty.
    path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    // The overload with an error code does not throw for file system errors, which matters in a
    // destructor.
    fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  bool Empty() const { return fs::is_empty(path_); }

 private:
  std::string path_;
};

// The number after "\"<key>\":" in a flat stretch of JSON, or -1.
double JsonNumber(const std::string& json, const std::string& key) {
  // Takes the first match, so a key that occurs in several objects must be narrowed with After()
  // first. The 3 skips two quotes and the colon: for size_mb the number starts 10 characters after
  // the match. A value that is not a number reads as 0, while a missing key gives -1.
  const std::size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return -1;
  return std::strtod(json.c_str() + at + key.size() + 3, nullptr);
}

// Returns everything from the member to the end of the text, not just its object, so a following
// lookup finds the first match from there on. The brace in the pattern skips members of that name
// that hold a plain number. A missing member gives an empty string, which JsonNumber turns into
// -1.
std::string After(const std::string& json, const std::string& member) {
  const std::size_t at = json.find("\"" + member + "\":{");
  return at == std::string::npos ? std::string() : json.substr(at);
}

// Reads the expected wording from the language file beside the program, so a reworded message does
// not break the tests. A missing key gives an empty string.
std::string EnglishText(const char* key) {
  const std::string lang =
      (fs::path(CLI).parent_path() / "VqxResource/language/English.lang").string();
  return platform::ReadIniString(lang, "Message", key, "");
}

TEST(CliEndToEnd, AnUnknownLanguageIsAUsageErrorNamingTheLanguages) {
  const auto r = RunProcess(CLI, {"--lang", "Klingon", "--size", "1"});
  // Exit code 2 stands for a wrong command line or environment, 1 for a run that failed and 130
  // for one that was stopped.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("vqx-cli: unknown language \"Klingon\" (available: "), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("English"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\nTry 'vqx-cli --help' for more information.\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Usage: vqx-cli"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
}

TEST(CliEndToEnd, VersionNamesTheBuildAndRunsNothing) {
  // The extra --size would belong to a run, so passing it shows that --version takes precedence
  // over starting one.
  const auto r = RunProcess(CLI, {"--version", "--size", "1"});
  EXPECT_EQ(r.exitCode, 0);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(r.out.rfind("vqx-cli (VeskQuarrimX) 3.0\nBuilt with ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(", liburing 2."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nio_uring: "), std::string::npos) << r.out;
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(CliEndToEnd, HelpAndBadArguments) {
  const auto help = RunProcess(CLI, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: vqx-cli", 0), 0u) << help.out;
  EXPECT_TRUE(help.err.empty()) << help.err;

  // The reason and the pointer to --help, nothing more (not the whole usage).
  const struct {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    const char* reason;
  } cases[] = {
      {{"--size", "0"}, {}, "--size takes a whole number of MB from 1 to 1048576"},
      {{"--drive", "C", "--dir", "/tmp"}, {}, "--drive and --dir cannot be used together"},
      {{"--passes", "10"}, {}, "--passes takes a number from 1 to 9"},
      {{"--what"}, {}, "unknown argument \"--what\""},
      {{"--test", "seq"},
       {{"VQX_PASS_MS", "300ms"}},
       "VQX_PASS_MS=\"300ms\" in the environment is not a number of milliseconds from 1 to "
       "3600000 (unset it, or give --pass-ms)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProcessOptions options;
    options.env = c.env;
    const auto r = RunProcess(CLI, c.args, options);
    EXPECT_EQ(r.exitCode, 2);
    // The whole of standard error is compared, so one extra line, such as the usage, fails the
    // case. The value "300ms" must be rejected as a whole and not read as 300.
    EXPECT_EQ(r.err, "vqx-cli: " + std::string(c.reason) +
                         "\nTry 'vqx-cli --help' for more information.\n");
    EXPECT_TRUE(r.out.empty());
  }
}

// The README's quick check: VQX_PASS_MS shortens the passes of a real run,
// and --pass-ms wins over it.
TEST(CliEndToEnd, PassLengthFromTheEnvironment) {
  // The environment says 40 in both cases. The first takes it over, the second overrides it with
  // 30. The comma after the number keeps 40 from matching 400.
  const struct {
    std::vector<std::string> extra;
    const char* passMs;
  } cases[] = {{{}, "\"pass_ms\":40,"}, {{"--pass-ms", "30"}, "\"pass_ms\":30,"}};
  for (const auto& c : cases) {
    TempDir dir;
    std::vector<std::string> args = {"--test", "seq",   "--size",   "4",     "--passes",
                                     "1",      "--dir", dir.path(), "--json"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ProcessOptions options;
    options.env = {{"VQX_PASS_MS", "40"}};
    const auto r = RunProcess(CLI, args, options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(c.passMs), std::string::npos) << r.out;
    EXPECT_TRUE(dir.Empty());
  }
}

// A folder that is not there is a failed run, not a usage error, and the program must not create
// it on the user's behalf.
TEST(CliEndToEnd, MissingFolderFailsClearly) {
  TempDir dir;
  const std::string missing = dir.path() + "/not-there";
  const auto r = RunProcess(CLI, {"--dir", missing, "--size", "8", "--pass-ms", "50"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(r.out.empty());
}

TEST(CliEndToEnd, ListDrivesPrintsOneDrivePerLine) {
  const auto r = RunProcess(CLI, {"--list-drives"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_FALSE(r.out.empty());
  std::size_t start = 0;
  while (start < r.out.size()) {
    const std::size_t end = r.out.find('\n', start);
    const std::string line = r.out.substr(start, end - start);
    // Six tabs separate seven fields. The line starts with a one-character drive name followed by
    // a colon and the first tab.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
    EXPECT_EQ(line.substr(1, 2), ":\t") << line;
    start = end + 1;
  }
}

// The drive list and a run's JSON name the device behind the folder: on a
// tmpfs that there is none, on a disk its physical devices, their serial
// numbers only with --show-serial.
TEST(CliEndToEnd, TheDeviceIsNamedAndItsSerialOnlyWhenAsked) {
  TempDir dir;
  // Asks the platform layer about the same folder first, so the expectations fit whatever disks
  // the machine has.
  const platform::DriveDevices facts = platform::SystemDriveDevices().DevicesOf(dir.path());
  std::vector<std::string> serials;
  for (const platform::DiskFacts& disk : facts.disks) {
    // An empty serial is left out because searching for an empty string succeeds in any output.
    if (!disk.serial.empty()) serials.push_back(disk.serial);
  }
  const std::vector<std::string> run = {"--test", "seq", "--size", "8", "--passes", "1",
                                        "--pass-ms", "50", "--json", "--dir", dir.path()};
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked ? "--show-serial" : "no --show-serial");
    std::vector<std::string> args = run;
    std::vector<std::string> list = {"--list-drives"};
    if (asked) {
      args.push_back("--show-serial");
      list.push_back("--show-serial");
    }
    const auto json = RunProcess(CLI, args);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto drives = RunProcess(CLI, list);
    ASSERT_EQ(drives.exitCode, 0) << drives.err;
    for (const std::string& serial : serials) {
      // Comparing the search result with the option checks both directions in one line: the serial
      // must appear when asked for and must be absent otherwise.
      EXPECT_EQ(json.out.find(serial) != std::string::npos, asked) << json.out;
      EXPECT_EQ(drives.out.find(serial) != std::string::npos, asked) << drives.out;
    }
    if (!asked) {
      // Without the option even the key is missing, so a reader is not shown an empty serial
      // either. This also covers machines whose disks report none.
      EXPECT_EQ(json.out.find("\"serial\""), std::string::npos) << json.out;
    }
    // The summary starts with the path of the first disk. This applies only when the platform
    // layer found a device behind the folder.
    if (facts.none == platform::NoDevice::None) {
      EXPECT_NE(json.out.find("\"device\":{\"summary\":\"" + facts.disks[0].path), std::string::npos)
          << json.out;
    }
  }

  TempDir memory;
  // The second half needs a file system with no device behind it. Where mounting is not allowed
  // the test is reported as skipped, though failures from the first half still count.
  if (mount("tmpfs", memory.path().c_str(), "tmpfs", 0, "size=16m") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "); needs root and mount rights";
  }
  std::vector<std::string> args = run;
  // The folder is the last element of the argument list, so replacing it redirects the same run.
  // Adding an argument after --dir would break this.
  args.back() = memory.path();
  const auto r = RunProcess(CLI, args);
  const auto drives = RunProcess(CLI, {"--list-drives"});
  // Both programs have run by now, and the mount goes before the first ASSERT, which would return
  // from the test and leave it in place. MNT_DETACH succeeds even while something still uses it.
  umount2(memory.path().c_str(), MNT_DETACH);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The complete object is expected, so the lists of block devices, layers and disks have to be
  // present and empty rather than left out.
  EXPECT_NE(r.out.find("\"device\":{\"summary\":\"none: the files are kept in memory\","
                       "\"none\":\"in-memory\",\"file_system\":\"tmpfs\",\"block_devices\":[],"
                       "\"layers\":[],\"disks\":[]}"),
            std::string::npos)
      << r.out;
  EXPECT_NE(drives.out.find("\ttmpfs\t" + memory.path() + "\t" + memory.path() +
                            "\t16.0 MB\tnone: the files are kept in memory\n"),
            std::string::npos)
      << drives.out;
}

TEST(CliEndToEnd, SequentialRunScoresBothDirectionsAndLeavesTheFolderEmpty) {
  TempDir dir;
  const auto r = RunProcess(CLI, {"--test", "seq", "--size", "64", "--passes", "1", "--pass-ms",
                                  "300", "--json", "--dir", dir.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GT(JsonNumber(r.out, "SequentialRead"), 0) << r.out;
  EXPECT_GT(JsonNumber(r.out, "SequentialWrite"), 0) << r.out;
  // A test that was not selected is reported as 0. The comparison with 0 also proves that the key
  // is there, since a missing one would give -1.
  EXPECT_EQ(JsonNumber(r.out, "RandomRead512KB"), 0) << r.out;
  EXPECT_EQ(JsonNumber(r.out, "size_mb"), 64);
  // The program reports the resolved path, so the expected one is made canonical too; the
  // temporary folder may be reached through a symbolic link.
  EXPECT_NE(r.out.find("\"location\":\"" + fs::canonical(dir.path()).string() + "\""),
            std::string::npos)
      << r.out;
  // Progress goes to standard error, which keeps standard output free for the JSON.
  EXPECT_NE(r.err.find("Preparing..."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Sequential Write [1/1]"), std::string::npos) << r.err;
  EXPECT_TRUE(dir.Empty());
}

TEST(CliEndToEnd, WithoutDriveOrFolderRunsOnTheDriveOfTheCurrentFolder) {
  TempDir here;
  ProcessOptions options;
  options.cwd = here.path();
  const auto r = RunProcess(
      CLI, {"--test", "seq", "--size", "8", "--passes", "1", "--pass-ms", "50", "--json"}, options);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GT(JsonNumber(r.out, "SequentialRead"), 0) << r.out;
  const std::size_t at = r.out.find("\"location\":\"");
  ASSERT_NE(at, std::string::npos) << r.out;
  // The opening text, from the first quote of the key to the first quote of the value, is 12
  // characters long. The path runs from there to the next quote.
  const std::string location = r.out.substr(at + 12, r.out.find('"', at + 12) - at - 12);
  EXPECT_TRUE(fs::is_directory(location)) << location;
  // The location is on the file system of the current folder.
  EXPECT_EQ(fs::space(location).capacity, fs::space(here.path()).capacity) << location;
  EXPECT_TRUE(here.Empty());
}

// The parameter is the value for VQX_ASYNC. The same expectations run with the program's own
// choice and with "threads".
class CliAllTests : public ::testing::TestWithParam<const char*> {};

TEST_P(CliAllTests, EightScoresAndFourIops) {
  TempDir dir;
  ProcessOptions options;
  // An empty parameter leaves the variable unset, which is not the same as setting it to an empty
  // value.
  if (*GetParam() != '\0') options.env.push_back({"VQX_ASYNC", GetParam()});
  const auto r = RunProcess(CLI,
                            {"--test", "all", "--size", "16", "--passes", "1", "--pass-ms", "200",
                             "--json", "--dir", dir.path()},
                            options);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Scores and iops use the same names inside, so each lookup starts at its own object.
  const std::string scores = After(r.out, "scores");
  const std::string iops = After(r.out, "iops");
  for (const char* name : bench::SCORE_NAMES) {
    EXPECT_GT(JsonNumber(scores, name), 0) << name << " in " << r.out;
  }
  for (const char* name :
       {"RandomRead4KB", "RandomWrite4KB", "RandomRead4KB32QD", "RandomWrite4KB32QD"}) {
    const double score = JsonNumber(scores, name);
    // Scores count in units of a million bytes per second and a transfer is 4096 bytes, so a score
    // of 40.96 means 10000 transfers per second. The tolerance covers the rounding of both printed
    // numbers: a fixed 0.1 plus a hundred-thousandth of the value, 0.2 in this example.
    EXPECT_NEAR(JsonNumber(iops, name), score * 1e6 / 4096, 0.1 + score * 1e6 / 4096 * 1e-5)
        << name;
  }
  EXPECT_TRUE(dir.Empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, CliAllTests, ::testing::Values("", "threads"),
                         [](const auto& paramInfo) {
                           // A parameterised test needs a name that is not empty, so the empty
                           // parameter is shown as "default".
                           return std::string(*paramInfo.param ? paramInfo.param : "default");
                         });

// Folders a user can pick that cannot hold a run: each fails with its English
// text, prints no result and leaves the folder as it was.
TEST(CliEndToEnd, UnusableFoldersFailWithTheirTextAndLeaveNothing) {
  // The first case asks for 64 MB on an 8 MB file system. The second has ample room but is mounted
  // read-only, so creating something is what fails there and not the space check.
  const struct {
    const char* name;
    unsigned long flags;
    const char* mountOptions;
    const char* sizeMb;
    const char* textKey;
    const char* reason;  // the line after the text, before the path; empty: none
  } cases[] = {
      {"too small", 0, "size=8m", "64", "DISK_CAPACITY_ERROR", ""},
      {"read-only", MS_RDONLY, "size=64m", "8", "DISK_CREATE_FILE_ERROR", "Read-only file system"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (mount("tmpfs", dir.path().c_str(), "tmpfs", c.flags, c.mountOptions) != 0) {
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                   << "); needs root and mount rights";
    }
    const auto r = RunProcess(CLI, {"--test", "seq", "--size", c.sizeMb, "--passes", "1",
                                    "--pass-ms", "100", "--json", "--dir", dir.path()});
    // Looked at before unmounting. Afterwards the path shows the folder underneath, which is empty
    // whatever the run left behind.
    const bool empty = fs::is_empty(dir.path());
    umount2(dir.path().c_str(), MNT_DETACH);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    const std::string expected = EnglishText(c.textKey);
    // Searching for an empty text succeeds anywhere, so without this check a missing entry would
    // let the next expectation pass unnoticed.
    ASSERT_FALSE(expected.empty()) << "English.lang has no " << c.textKey;
    EXPECT_NE(r.err.find("vqx-cli: " + expected), std::string::npos) << r.err;
    if (*c.reason != '\0') {
      // The reason must follow directly on the next line and name the path. The system's wording
      // stands before it, as in "Read-only file system: " and the folder.
      EXPECT_NE(r.err.find("vqx-cli: " + expected + "\nvqx-cli: " + c.reason + ": " + dir.path()),
                std::string::npos)
          << r.err;
    }
    EXPECT_TRUE(empty);
  }
}

// A direct run on a file system that keeps its files in memory is refused
// with the language's text, exit 1, no result and nothing left.
TEST(CliEndToEnd, DirectIoOnAFolderInMemoryFailsWithTheTextAndLeavesNothing) {
  TempDir dir;
  // With 64 MB for an 8 MB file the space check cannot be the cause, which leaves the direct mode
  // as the reason for the refusal.
  if (mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64m") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "); needs root and mount rights";
  }
  const auto r = RunProcess(CLI, {"--test", "all", "--size", "8", "--passes", "1", "--pass-ms",
                                  "100", "--io", "direct", "--dir", dir.path()});
  const bool empty = fs::is_empty(dir.path());
  umount2(dir.path().c_str(), MNT_DETACH);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  const std::string expected = EnglishText("DIRECT_IO_ERROR");
  ASSERT_FALSE(expected.empty()) << "English.lang has no DIRECT_IO_ERROR";
  EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
  EXPECT_TRUE(empty);
}

// Started with some of descriptors 0 to 2 closed, vqx-cli's own descriptors
// took their numbers: with `>&-` its signalfd was standard output ("Invalid
// argument: standard output"), with `<&- >&-` its eventfd, which the worker's
// wake-ups were written to. A closed standard output is now what it is,
// results that cannot be written, before anything runs.
TEST(CliEndToEnd, ClosedStandardStreamsAreNeverTakenByTheProgramsOwnDescriptors) {
  // Losing standard output is fatal because the results go there. Losing input or the error stream
  // is not, and such a run must still print its results and end with 0.
  const struct {
    std::vector<int> closed;
    int exitCode;
  } cases[] = {
      {{1}, 1},
      {{0, 1}, 1},
      {{0}, 0},
      {{2}, 0},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ProcessOptions options;
    options.closedStreams = c.closed;
    const auto r = RunProcess(CLI,
                              {"--test", "seq", "--size", "8", "--passes", "1", "--pass-ms", "100",
                               "--dir", dir.path()},
                              options);
    SCOPED_TRACE(::testing::PrintToString(c.closed));
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.exitCode == 0) {
      EXPECT_NE(r.out.find("Sequential"), std::string::npos) << r.out;
    } else {
      // The full comparison also shows that nothing ran: a run that had started would have added
      // its progress texts to this stream.
      EXPECT_EQ(r.err,
                "vqx-cli: the results could not be written\n"
                "vqx-cli: standard output was closed when vqx-cli started\n");
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// A language file is data from anywhere: its escape sequences (a title, a
// colour, a cleared screen) must not reach the terminal through vqx-cli.
TEST(CliEndToEnd, ControlCharactersOfALanguageFileNeverReachTheTerminal) {
  TempDir dir;
  // The program is copied into a private folder together with its language files, so the test can
  // add a hostile one without touching the build folder.
  const fs::path copy = fs::path(dir.path()) / "bin";
  const fs::path languages = copy / "VqxResource/language";
  fs::create_directories(languages);
  fs::copy_file(CLI, copy / "vqx-cli");
  fs::copy_file(fs::path(CLI).parent_path() / "VqxResource/language/English.lang",
                languages / "English.lang");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the program starts. The string is split after the last hexadecimal escape because the digits
  // of "31m" would otherwise be read as part of it.
  std::ofstream(languages / "Evil.lang")
      << "[Language]\nLANGUAGE=Evil\n[Message]\n"
      << "DIRECT_IO_ERROR=\x1b]0;owned\x07No\x1b[2J direct\xC2\x9B" "31m I/O\b here.\n";
  const fs::path memory = fs::path(dir.path()) / "memory";
  fs::create_directory(memory);
  // A direct run on a folder in memory is refused with DIRECT_IO_ERROR, which makes the program
  // print exactly the text planted above.
  if (mount("tmpfs", memory.c_str(), "tmpfs", 0, "size=8m") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "); needs root and mount rights";
  }
  const auto r = RunProcess((copy / "vqx-cli").string(),
                            {"--lang", "Evil", "--test", "seq", "--size", "1", "--io", "direct",
                             "--dir", memory.string()});
  umount2(memory.c_str(), MNT_DETACH);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  // The control characters are dropped and the printable rest of each sequence stays: the escape,
  // "]0;owned", the bell and "No" come out as "]0;ownedNo".
  EXPECT_NE(r.err.find("vqx-cli: ]0;ownedNo[2J direct31m I/O here.\n"), std::string::npos)
      << r.err;
  for (const char control : {'\x1b', '\x07', '\b'}) {
    EXPECT_EQ(r.err.find(control), std::string::npos) << int{control} << " in " << r.err;
  }
  // This control character takes two bytes in UTF-8, so it is searched for as a string and not in
  // the loop over single characters.
  EXPECT_EQ(r.err.find("\xC2\x9B"), std::string::npos) << r.err;
}

// The mode and the drive's share of each result reach the JSON.
TEST(CliEndToEnd, ADirectRunNamesItsModeAndTheDrivesShareOfEachResult) {
  TempDir dir;
  const auto r = RunProcess(CLI, {"--test", "seq", "--size", "16", "--passes", "1", "--pass-ms",
                                  "200", "--io", "direct", "--json", "--dir", dir.path()});
  // Whether direct access works depends on the file system of the temporary folder. Only a refusal
  // with that very text skips the test; any other failure is caught by the next check.
  if (r.exitCode == 1 && r.err.find(EnglishText("DIRECT_IO_ERROR")) != std::string::npos) {
    GTEST_SKIP() << "the temporary folder does not take direct I/O: " << r.err;
  }
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\"io\":\"direct\""), std::string::npos) << r.out;
  // The scores hold this name with a plain number, so the brace that After() looks for leads to
  // the object with the byte counts.
  const std::string read = After(r.out, "SequentialRead");
  // 16 << 20 is 16777216 bytes, the size of the test file, so the read must have covered at least
  // that much.
  EXPECT_GE(JsonNumber(read, "bytes_moved"), 16 << 20) << r.out;
  // Both searches stop at the same place when the first share is null or when there is none.
  // Different positions mean that a number follows.
  const bool known = read.find("\"share\":null") != read.find("\"share\":");
  if (known) {
    // Direct reads bypass the page cache, so nearly all bytes should come from the drive. Where
    // the share is unknown there is nothing to compare.
    EXPECT_GE(JsonNumber(read, "share"), 90.0) << r.out;
  }
  // The object must begin right behind its key. After() returns text that starts with the quoted
  // name and the colon, 15 + 3 characters, so the match has to be at position 18. An unselected
  // test reports zero bytes and nulls for what was not measured.
  EXPECT_EQ(After(r.out, "RandomRead512KB")
                .find("{\"bytes_moved\":0,\"device_bytes\":null,"
                      "\"share\":null}"),
            std::string("\"RandomRead512KB\":").size())
      << r.out;
  EXPECT_TRUE(dir.Empty());
}

class CliStopTest : public ::testing::TestWithParam<int> {};

TEST_P(CliStopTest, StopRequestEndsTheRunWith130AndCleansUp) {
  TempDir dir;
  ProcessOptions options;
  // Waiting for this text puts the signals into the first scored pass instead of at a guessed
  // moment. Nine passes leave enough of the run for a missed stop to show.
  options.signalWhenErrShows = "Sequential Read [1/9]";
  options.signals = {GetParam(), GetParam()};  // the second cuts the pass short: still clean
  const auto r = RunProcess(CLI,
                            {"--test", "all", "--size", "16", "--passes", "9", "--pass-ms", "150",
                             "--json", "--dir", dir.path()},
                            options);
  EXPECT_FALSE(r.timedOut);
  // No terminating signal together with an exit code shows that the program handled the request
  // and ended by itself. The code is 130 for SIGTERM as well, not a number per signal.
  EXPECT_EQ(r.termSignal, 0);
  EXPECT_EQ(r.exitCode, 130) << r.err;
  EXPECT_NE(r.err.find("Stopping..."), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Sequential Write"), std::string::npos) << r.err;  // nothing after the pass
  EXPECT_TRUE(dir.Empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, CliStopTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& paramInfo) {
                           return std::string(paramInfo.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

// Signals that would end the process halfway stop the run like Ctrl-C.
class CliOtherStopTest : public ::testing::TestWithParam<int> {};

// By default each of these signals terminates a process, which would skip the clean-up. One
// request is enough here, and a stopped run prints no partial JSON.
TEST_P(CliOtherStopTest, EndsTheRunWith130AndCleansUp) {
  TempDir dir;
  ProcessOptions options;
  options.signalWhenErrShows = "Sequential Read [1/9]";
  options.signals = {GetParam()};
  const auto r = RunProcess(CLI,
                            {"--test", "seq", "--size", "16", "--passes", "9", "--pass-ms", "150",
                             "--json", "--dir", dir.path()},
                            options);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.termSignal, 0) << strsignal(r.termSignal);
  EXPECT_EQ(r.exitCode, 130) << r.err;
  EXPECT_NE(r.err.find("Stopping..."), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
  EXPECT_TRUE(dir.Empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, CliOtherStopTest,
                         ::testing::Values(SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2),
                         [](const auto& paramInfo) {
                           // sigabbrev_np gives the name without its prefix, such as HUP, which is
                           // valid in a test name.
                           return std::string(sigabbrev_np(paramInfo.param));
                         });

// `vqx-cli ... 2>&1 | head -1`: the progress has nobody to read it, the run goes on.
TEST(CliEndToEnd, AClosedErrorPipeOnlyStopsThatOutput) {
  TempDir dir;
  ProcessOptions options;
  // The reader goes away at the first progress text, so later progress is written to a pipe with
  // no reader. By default that raises SIGPIPE and ends the process, which the first expectation
  // rules out.
  options.closeErrWhenShows = "Preparing...";
  const auto r = RunProcess(CLI,
                            {"--test", "seq", "--size", "8", "--passes", "1", "--pass-ms", "100",
                             "--json", "--dir", dir.path()},
                            options);
  EXPECT_EQ(r.termSignal, 0) << strsignal(r.termSignal);
  EXPECT_EQ(r.exitCode, 0);
  // The write direction comes last, so its score shows that the run continued to its end after the
  // pipe was gone.
  EXPECT_GT(JsonNumber(r.out, "SequentialWrite"), 0) << r.out;
  EXPECT_TRUE(dir.Empty());
}

// Results that cannot be written are a failure, not a success without output.
TEST(CliEndToEnd, LostResultsEndWithOneAndSayWhy) {
  struct Case {
    const char* name;
    ProcessOptions options;
    const char* reason;
  };
  ProcessOptions full;
  // Writing to /dev/full fails with the error of a full disk, which gives that case without
  // filling one. The other case is a pipe whose reader has left.
  full.stdoutPath = "/dev/full";
  ProcessOptions closed;
  closed.closeOutAtStart = true;
  const Case cases[] = {{"full disk", full, "No space left on device: standard output"},
                        {"closed pipe", closed, "Broken pipe: standard output"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto r = RunProcess(CLI,
                              {"--test", "seq", "--size", "8", "--passes", "1", "--pass-ms", "50",
                               "--json", "--dir", dir.path()},
                              c.options);
    EXPECT_EQ(r.termSignal, 0) << strsignal(r.termSignal);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // The general line comes first and the system's reason second, so the two cases differ just in
    // the second line.
    EXPECT_NE(
        r.err.find("vqx-cli: the results could not be written\nvqx-cli: " + std::string(c.reason)),
        std::string::npos)
        << r.err;
    EXPECT_TRUE(dir.Empty());
  }
}

// `ulimit -f`: the pre-writing fails with the write text and the reason.
TEST(CliEndToEnd, AFileSizeLimitIsAWriteFailureWithItsText) {
  TempDir dir;
  ProcessOptions options;
  // The limit is 1 MiB for a file of 8 MB, so writing fails partway. Exceeding it raises SIGXFSZ,
  // which by default ends the process, hence the check that no signal did.
  options.fileSizeLimit = 1 << 20;
  const auto r = RunProcess(CLI,
                            {"--test", "seq", "--size", "8", "--passes", "1", "--pass-ms", "50",
                             "--json", "--dir", dir.path()},
                            options);
  EXPECT_EQ(r.termSignal, 0) << strsignal(r.termSignal);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  // The expected path stops at the fixed start of the folder's name, because the rest of it
  // differs from run to run.
  EXPECT_NE(r.err.find("vqx-cli: " + EnglishText("DISK_WRITE_ERROR") +
                       "\nvqx-cli: File too large: " + fs::canonical(dir.path()).string() +
                       "/VeskQuarrim"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(r.out.empty());
  EXPECT_TRUE(dir.Empty());
}

TEST(CliEndToEnd, AFolderThatCannotBeUsedSaysWhy) {
  // A single name of 5000 characters is longer than Linux accepts, so looking it up fails for a
  // reason other than a missing folder.
  const std::string tooLong = "/tmp/" + std::string(5000, 'x');
  const auto r = RunProcess(CLI, {"--dir", tooLong, "--size", "8"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("vqx-cli: the folder \"" + tooLong +
                       "\" cannot be used\n"
                       "vqx-cli: File name too long: " +
                       tooLong),
            std::string::npos)
      << r.err;
  // A missing folder gets its own sentence, "does not exist", instead of "cannot be used". The
  // system's reason and the path follow in the same form.
  const auto missing = RunProcess(CLI, {"--dir", "/tmp/vqx-no-such-folder", "--size", "8"});
  EXPECT_NE(missing.err.find("vqx-cli: the folder \"/tmp/vqx-no-such-folder\" does not exist\n"
                             "vqx-cli: No such file or directory: /tmp/vqx-no-such-folder"),
            std::string::npos)
      << missing.err;
}

// A run killed outright leaves its folder and a full-size file; the next run
// removes them and says so, and on a small drive it then has the room it needs.
TEST(CliEndToEnd, TheFolderOfAKilledRunIsRemovedByTheNextRun) {
  TempDir dir;
  // The leftover takes 24 of the 40 MB, and a second file of 24 would need 48 in total, so the
  // next run fits only if it removes the first one. Without mount rights the test continues on the
  // ordinary folder and proves everything but this.
  const bool small =
      geteuid() == 0 && mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=40m") == 0;
  const std::vector<std::string> args = {"--test",    "seq", "--size", "24",    "--passes", "9",
                                         "--pass-ms", "150", "--json", "--dir", dir.path()};
  ProcessOptions kill;
  kill.signalWhenErrShows = "Sequential Read [1/9]";
  // SIGKILL cannot be handled, so the program has no chance to clean up.
  kill.signals = {SIGKILL};
  const auto killed = RunProcess(CLI, args, kill);
  EXPECT_EQ(killed.termSignal, SIGKILL);
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path());
  ASSERT_EQ(left.size(), 1u) << "the killed run's folder";
  // Someone else's folder of the same name pattern that holds other things.
  fs::create_directory(dir.path() + "/VeskQuarrim00000001");
  // The file inside makes this folder differ from a real leftover although its name fits. The next
  // run must not delete it on the strength of the name.
  std::ofstream(dir.path() + "/VeskQuarrim00000001/notes.txt") << "keep";

  std::vector<std::string> quick = args;
  // Element 5 is the value after --passes, so this index depends on the order of the argument list
  // above.
  quick[5] = "1";  // one pass
  const auto next = RunProcess(CLI, quick);
  // What the run left is recorded before unmounting, since the contents disappear with the mount.
  // The single entry expected later is the folder with the notes.
  const bool keptOther = fs::exists(dir.path() + "/VeskQuarrim00000001/notes.txt");
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) entries += entry.exists() ? 1 : 0;
  const std::string real = fs::canonical(dir.path()).string();
  if (small) umount2(dir.path().c_str(), MNT_DETACH);
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_NE(next.err.find("vqx-cli: Removed a test folder left by an earlier run: " + real + "/" +
                          left[0].filename().string()),
            std::string::npos)
      << next.err;
  EXPECT_TRUE(keptOther);
  EXPECT_EQ(entries, 1u);
  // The skip comes after the expectations, so a run without the small file system is still checked
  // but is not reported as a full pass.
  if (!small) GTEST_SKIP() << "ran without the small tmpfs (needs root and mount rights)";
}

// A clean-up that cannot remove the run's folder names it on stderr.
TEST(CliEndToEnd, ACleanUpThatLeavesAPathNamesIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount over the run's folder";
  TempDir dir;
  // Filled in by the hook below, because the folder's name is unknown until the run has created
  // it. An empty value afterwards means that the mount failed or the hook found nothing.
  std::string folder;
  ProcessOptions options;
  options.signalWhenErrShows = "Sequential Read [1/9]";
  options.signals = {SIGINT};
  // Something mounted in the folder's place keeps its name from being removed.
  options.beforeSignals = [&] {
    for (const auto& entry : fs::directory_iterator(dir.path())) folder = entry.path().string();
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") != 0) folder.clear();
  };
  const auto r = RunProcess(CLI,
                            {"--test", "seq", "--size", "16", "--passes", "9", "--pass-ms", "150",
                             "--json", "--dir", dir.path()},
                            options);
  if (folder.empty()) GTEST_SKIP() << "cannot mount a tmpfs here";
  // Unmounting brings the original folder back into view for the checks below and lets TempDir
  // delete it.
  umount2(folder.c_str(), MNT_DETACH);
  // The trouble in the clean-up is reported on standard error but does not change the exit code of
  // a stopped run.
  EXPECT_EQ(r.exitCode, 130) << r.err;
  EXPECT_NE(r.err.find("vqx-cli: The test folder could not be removed.\nvqx-cli: Replaced by "
                       "something the run did not create: " +
                       fs::canonical(folder).string()),
            std::string::npos)
      << r.err;
  // The run's own file is gone although its folder was covered by the mount, so one obstacle does
  // not keep the clean-up from removing the rest.
  EXPECT_TRUE(fs::is_empty(folder)) << "the test file itself was removed";
}

}  // namespace
}  // namespace vqx::cli
