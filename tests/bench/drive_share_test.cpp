// The drive share of a result: which counter counts, and what is said when
// none can tell.
#include "bench/drive_share.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/linux/io_counters.h"

namespace vqx::bench {
namespace {

platform::IoCounterSample Counters(std::optional<uint64_t> process,
                                   std::optional<uint64_t> device) {
  platform::IoCounterSample s;
  s.processReadBytes = process;
  s.processWriteBytes = process ? std::optional<uint64_t>(*process * 2) : std::nullopt;
  s.deviceReadBytes = device;
  s.deviceWriteBytes = device ? std::optional<uint64_t>(*device * 2) : std::nullopt;
  return s;
}

TEST(DriveShare, TheSmallerOfTheProcessAndTheDriveCountIsWhatTheDriveDid) {
  const struct {
    const char* name;
    platform::IoCounterSample before, after;
    bool write;
    bool device;
    std::optional<uint64_t> expected;
  } cases[] = {
      // Another program wrote to the same drive: its bytes are not ours.
      {"busy drive", Counters(100, 1000), Counters(600, 9000), false, true, 500},
      // Accounted to the process but never sent to the drive.
      {"dropped pages", Counters(0, 0), Counters(800, 300), false, true, 300},
      {"write counters", Counters(10, 10), Counters(60, 60), true, true, 100},
      {"no diskstats line", Counters(0, std::nullopt), Counters(70, std::nullopt), false, true, 70},
      {"no /proc/self/io", Counters(std::nullopt, 5), Counters(std::nullopt, 45), false, true, 40},
      {"nothing readable", Counters(std::nullopt, std::nullopt),
       Counters(std::nullopt, std::nullopt), false, true, std::nullopt},
      // tmpfs, FUSE: the process counts nothing because no drive is there to count.
      {"no block device", Counters(0, 0), Counters(0, 0), false, false, std::nullopt},
      {"counter reset", Counters(500, 500), Counters(100, 100), false, true, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeviceBytesBetween(c.before, c.after, c.write, c.device), c.expected) << c.name;
  }
}

// A /proc of the test's own, its diskstats and self/io rewritten between samples.
class FakeProc {
 public:
  FakeProc() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vqx-proc-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    std::filesystem::create_directory(root_ + "/self");
  }
  ~FakeProc() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& root() const { return root_; }
  // `processRead` absent: no self/io (a kernel without task I/O accounting).
  void Set(std::optional<uint64_t> processRead, uint64_t sectorsRead) const {
    std::filesystem::remove(root_ + "/self/io");
    if (processRead) {
      std::ofstream(root_ + "/self/io") << "read_bytes: " << *processRead << "\nwrite_bytes: 0\n";
    }
    std::ofstream(root_ + "/diskstats")
        << " 259 2 nvme0n1p2 100 0 " << sectorsRead << " 0 0 0 0 0 0 0 0\n";
  }

 private:
  std::string root_;
};

// Where the process's counter is larger (read-ahead accounted to it) or
// absent, the share is the drive's sector count alone: 2048 sectors of 512
// bytes are half of a 2 MiB pass.
TEST(DriveShare, TheDrivesSectorsCountHalfAKilobyteWhereTheProcessCounterDoesNotHideThem) {
  const std::optional<uint64_t> processCounters[] = {4u << 20, std::nullopt};
  for (const auto& processGrowth : processCounters) {
    FakeProc proc;
    const auto watch = platform::linux_detail::WatchDevices({{259, 2}}, proc.root());
    proc.Set(processGrowth ? std::optional<uint64_t>(1000) : std::nullopt, 5000);
    const platform::IoCounterSample before = watch->Sample();
    proc.Set(processGrowth ? std::optional<uint64_t>(1000 + *processGrowth) : std::nullopt,
             5000 + 2048);
    const platform::IoCounterSample after = watch->Sample();
    DriveShare share;
    AddPass(share, 2u << 20, DeviceBytesBetween(before, after, false, watch->HasBlockDevice()));
    EXPECT_EQ(SharePercentText(share), "50.0") << (processGrowth ? "larger" : "no") << " process count";
  }
}

TEST(DriveShare, PassesAddUpAndOneUnknownPassMakesTheWholeUnknown) {
  DriveShare share;
  EXPECT_EQ(SharePercentText(share), "");  // nothing measured yet
  AddPass(share, 1000, 970);
  AddPass(share, 1000, 978);
  EXPECT_EQ(share.bytesMoved, 2000u);
  EXPECT_EQ(share.deviceBytes, 1948u);
  EXPECT_EQ(SharePercentText(share), "97.4");
  EXPECT_FALSE(MostlyFromMemory(share));

  AddPass(share, 1000, std::nullopt);
  AddPass(share, 1000, 1000);
  EXPECT_EQ(SharePercent(share), std::nullopt);
  EXPECT_EQ(SharePercentText(share), "unknown");
  EXPECT_FALSE(MostlyFromMemory(share));  // unknown is never "from memory"
}

TEST(DriveShare, ReadAheadBeyondTheBytesMovedStaysAtAHundredAndMemoryIsMarked) {
  EXPECT_EQ(SharePercentText({4096, 131072}), "100.0");
  EXPECT_EQ(SharePercentText({1u << 30, 0}), "0.0");
  EXPECT_TRUE(MostlyFromMemory({1u << 30, 0}));
  EXPECT_TRUE(MostlyFromMemory({1000, 499}));
  EXPECT_FALSE(MostlyFromMemory({1000, 500}));
}

TEST(DriveShare, TheTableHandsOutWholeRecordsAndIgnoresSlotsItDoesNotHave) {
  DriveShareTable table;
  table.Set(3, {10, 5});
  table.Set(8, {10, 5});
  table.Set(-1, {10, 5});
  EXPECT_EQ(table.Get(3).deviceBytes, 5u);
  EXPECT_EQ(table.Get(2).bytesMoved, 0u);
  EXPECT_EQ(table.Get(8).bytesMoved, 0u);
}

}  // namespace
}  // namespace vqx::bench
