/*
 * Starts real programs through SpawnDetached and judges the outcome by the files they leave
 * behind, since a detached program hands nothing back to the test.
 */
#include "platform/spawn.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vqx::platform {
namespace {

namespace fs = std::filesystem;

// Polls up to 200 times with 10 ms between tries, about two seconds in all, because the started
// program runs alongside the test.
bool WaitForFile(const fs::path& path) {
  for (int i = 0; i < 200; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(SpawnDetached, RunsThePathAsItStandsWithoutAShell) {
  char name[] = "/tmp/vqx-spawn-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const fs::path dir = name;
  // A program whose name a shell would split into two commands.
  const fs::path program = dir / "run me;touch injected";
  {
    std::ofstream script(program);
    script << "#!/bin/sh\necho \"$0\" > \"$(dirname \"$0\")/started\"\n";
  }
  fs::permissions(program, fs::perms::owner_all);

  ASSERT_TRUE(SpawnDetached(program.string()));
  ASSERT_TRUE(WaitForFile(dir / "started"));
  std::ifstream started(dir / "started");
  std::string arg0;
  std::getline(started, arg0);
  EXPECT_EQ(arg0, program.string());
  EXPECT_FALSE(fs::exists(dir / "injected"));
  // A shell would run touch in the current folder, so that place is checked too.
  EXPECT_FALSE(fs::exists("injected"));
  fs::remove_all(dir);
}

TEST(SpawnDetached, MissingProgramIsReported) {
  EXPECT_FALSE(SpawnDetached("/nonexistent/vqx"));
  EXPECT_FALSE(SpawnDetached(""));
}

}  // namespace
}  // namespace vqx::platform
