// vqx-cli --report and --comment, and the operating system in the JSON.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "run_process.h"
#include "sysinfo/os_name.h"

#include "../support/text_lines.h"

namespace vqx::cli {
namespace {

namespace fs = std::filesystem;
using testing::RunProcess;

std::vector<std::string> Lines(const std::string& text) {
  return test::SplitLines(text, "\n");
}

// A temporary folder that lives as long as the object. If it cannot be made, path stays empty,
// which a test can check before using it.
struct Folder {
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "vqx-cli-report-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path only
    // after it succeeds.
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~Folder() {
    // The overload with an error code does not throw for a file system error, which matters in a
    // destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string path;
};

// Asks the same function in this process, so the expected text follows the machine the test runs
// on.
std::string ThisOs() {
  std::string os;
  sysinfo::ComposeOsName(os);
  return os;
}

TEST(CliReport, ReportAndCommentAreOptions) {
  ParseResult r = ParseArguments({"--report", "--comment", "new disk"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.options.report);
  EXPECT_EQ(r.options.comment, "new disk");
  r = ParseArguments({"--comment=%OS%"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(r.options.report);
  EXPECT_EQ(r.options.comment, "%OS%");
  // The report and the JSON exclude each other, --comment needs a text, and --report takes no
  // value.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--report", "--json"}, {"--comment"}, {"--report=1"}}) {
    EXPECT_FALSE(ParseArguments(bad).ok) << bad[0];
  }
  EXPECT_NE(UsageText().find("--report"), std::string::npos);
}

TEST(CliReport, ARunPrintsTheWindowsReportWithLinuxLineEnds) {
  Folder dir;
  ASSERT_FALSE(dir.path.empty());
  const auto r = RunProcess(
      VQX_CLI_PATH, {"--test", "seq", "--size", "8", "--passes", "2", "--pass-ms", "100", "--data",
                     "0xff", "--report", "--comment", "quick %OS%", "--dir", dir.path});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 20u) << r.out;  // 19 lines and the comment's line break
  EXPECT_EQ(lines[0], std::string(71, 'z'));
  const std::string label = "           Sequential Read : ";
  ASSERT_EQ(lines[6].substr(0, label.size()), label) << r.out;
  // stod stops at the first character that is no number, so the unit after the speed does not
  // matter.
  EXPECT_GT(std::stod(lines[6].substr(label.size())), 0.0) << lines[6];
  // Only the sequential test was asked for, yet the other rows are still printed, with zero.
  EXPECT_EQ(lines[8], "         Random Read 512KB :     0.000 MB/s");
  EXPECT_EQ(lines[15].substr(0, 15), "  Test : 8 MB [") << lines[15];
  // The last 24 characters are compared apart from the start because what stands between the
  // brackets depends on the disk.
  EXPECT_EQ(lines[15].substr(lines[15].size() - 24), "] (x2) <All 0xFF, 1Fill>");
  EXPECT_EQ(lines[17], "    OS : " + ThisOs());
  EXPECT_EQ(lines[18], "    quick " + ThisOs());
  // The run must remove its own test files from the folder.
  EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(CliReport, TheJsonNamesTheOperatingSystem) {
  Folder dir;
  const auto r = RunProcess(VQX_CLI_PATH, {"--test", "seq", "--size", "8", "--passes", "1",
                                           "--pass-ms", "50", "--json", "--dir", dir.path});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The commas on both sides show that the name is a complete member inside the object.
  EXPECT_NE(r.out.find(",\"os\":\"" + ThisOs() + "\","), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vqx::cli
