#include "platform/shell_open.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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
    char pattern[] = "/tmp/vqx-shell-open-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    record_ = dir_ / "args";
    fs::path script = dir_ / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                          << record_.string() << ".part'\nmv '" << record_.string() << ".part' '"
                          << record_.string() << "'\n";
    chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    setenv("PATH", (dir_.string() + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    fs::remove_all(dir_);
  }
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
  setenv("PATH", (dir_ / "nowhere").c_str(), 1);
  EXPECT_FALSE(OpenWithDefaultProgram("/tmp/manual-en.html"));
  EXPECT_FALSE(OpenWithDefaultProgram(""));
}

// xdg-open on a desktop without a browser complains about each one it tries;
// the window shows the manual itself then, so none of that may reach its
// terminal, and a text browser must not get the terminal's input either.
TEST_F(ShellOpenTest, TheOpenerSaysNothingAndReadsNothing) {
  std::ofstream(dir_ / "xdg-open")
      << "#!/bin/sh\n"
         "fds=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
         "printf '%s\\n' \"$fds\" > '"
      << record_.string() << ".part'\n"
      << "mv '" << record_.string() << ".part' '" << record_.string() << "'\n"
      << "echo \"/usr/bin/xdg-open: 882: x-www-browser: not found\" >&2\n"
         "echo \"xdg-open: no method available for opening '$1'\"\n"
         "exit 3\n";
  // This process's standard error, into a file for the while.
  const fs::path errPath = dir_ / "stderr";
  std::fflush(stderr);
  const int savedErr = dup(STDERR_FILENO);
  const int errFile = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(errFile, 0);
  dup2(errFile, STDERR_FILENO);
  close(errFile);
  std::promise<bool> result;
  const bool started =
      OpenWithDefaultProgram("/tmp/manual-en.html", [&](bool opened) { result.set_value(opened); });
  auto answer = result.get_future();
  const bool ended =
      started && answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  dup2(savedErr, STDERR_FILENO);
  close(savedErr);

  ASSERT_TRUE(started);
  ASSERT_TRUE(ended);
  EXPECT_FALSE(answer.get());
  EXPECT_EQ(WaitForRecord(), "/dev/null\n/dev/null\n/dev/null\n");
  EXPECT_EQ(fs::file_size(errPath), 0u);
}

TEST_F(ShellOpenTest, FindsTheFirstExecutableOpenerOnPath) {
  const fs::path first = dir_ / "first";
  const fs::path second = dir_ / "second";
  fs::create_directories(first / "xdg-open");  // a folder of that name is no program
  fs::create_directories(second);
  fs::create_directories(dir_ / "notexec");
  std::ofstream(dir_ / "notexec" / "xdg-open") << "#!/bin/sh\n";
  fs::copy_file(dir_ / "xdg-open", second / "xdg-open");
  setenv("PATH",
         ((dir_ / "notexec").string() + ":" + first.string() + ":" + second.string()).c_str(), 1);
  EXPECT_EQ(FindOpener(), (second / "xdg-open").string());

  // Once found, not searched again while PATH stays the same.
  fs::remove(second / "xdg-open");
  EXPECT_EQ(FindOpener(), (second / "xdg-open").string());
  // Another PATH is searched anew.
  setenv("PATH", first.c_str(), 1);
  EXPECT_EQ(FindOpener(), std::nullopt);
}

}  // namespace
}  // namespace vqx::platform
