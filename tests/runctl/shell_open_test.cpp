/*
 * Checks that OpenWithDefaultProgram finds xdg-open on PATH, hands it the path unchanged as one
 * argument and reports its exit status. A small script takes the program's place; it leaves its
 * arguments in a file that the tests wait for, since the program runs on its own after the call
 * returns.
 */
#include "platform/shell_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace vqx::platform {
namespace {

namespace fs = std::filesystem;

// A folder with a fake xdg-open first on PATH that writes each argument it
// gets on a line of its own.
class ShellOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/vqx-shell-open-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    record_ = dir_ / "args";
    fs::path script = dir_ / "xdg-open";
    // The script writes to a .part file and renames it, so the record appears under its final name
    // only when complete and WaitForRecord cannot read half of it.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                          << record_.string() << ".part'\nmv '" << record_.string() << ".part' '"
                          << record_.string() << "'\n";
    chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    // The old PATH stays behind the new folder because the script itself needs mv.
    setenv("PATH", (dir_.string() + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // Polls for about 5 seconds, 500 times 10 ms. If no record appears the result is empty, so the
  // caller's comparison fails instead of hanging.
  std::string WaitForRecord() {
    for (int i = 0; i < 500 && !fs::exists(record_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(record_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  fs::path record_;
  std::string savedPath_;
};

TEST_F(ShellOpenTest, PassesThePathAsOneArgumentWithoutAShell) {
  std::string path = "/opt/my app/manual-en.html; touch \"$HOME\"/x `id` $(id)";
  EXPECT_TRUE(OpenWithDefaultProgram(path));
  EXPECT_EQ(WaitForRecord(), path + "\n");
}

TEST_F(ShellOpenTest, ALeadingDashIsNotReadAsAnOption) {
  EXPECT_TRUE(OpenWithDefaultProgram("--help"));
  EXPECT_EQ(WaitForRecord(), "./--help\n");
}

TEST_F(ShellOpenTest, ReportsWhetherTheProgramSucceeded) {
  for (int status : {0, 3}) {
    // Rewriting the existing script keeps its mode, so it is still executable.
    std::ofstream(dir_ / "xdg-open") << "#!/bin/sh\nexit " << status << "\n";
    std::promise<bool> result;
    ASSERT_TRUE(OpenWithDefaultProgram("/tmp/manual-en.html",
                                       [&](bool opened) { result.set_value(opened); }));
    auto answer = result.get_future();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(answer.get(), status == 0) << "exit " << status;
  }
}

TEST_F(ShellOpenTest, FailsWhenTheProgramIsMissing) {
  // The only folder on PATH does not exist, so no xdg-open can be found, not even the system's.
  // TearDown restores the saved value.
  setenv("PATH", (dir_ / "nowhere").c_str(), 1);
  EXPECT_FALSE(OpenWithDefaultProgram("/tmp/manual-en.html"));
  EXPECT_FALSE(OpenWithDefaultProgram(""));
}

}  // namespace
}  // namespace vqx::platform
