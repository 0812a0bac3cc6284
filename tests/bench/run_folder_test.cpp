// Preparing and removing the test file: names, capacity text, the checks
// before anything is written, and that every failure leaves nothing behind.
#include <functional>

#include "engine_fixture.h"

namespace vqx::bench {
namespace {

using testing::FakeNode;

// Checks the steps around the passes: reading the size, naming and creating the folder and file,
// filling the file and clearing up, first as plain functions and then through the fake files,
// clock and window. Prepare and CleanUp run those steps alone, while RunTest goes through a whole
// run. Most faults are set beforehand as the number of the call that is to fail, so these cases
// depend on the order of calls in the run. Names follow from the clock, which is why the expected
// paths can be fixed, mostly with 00001000 in them.
TEST(DriveCapacity, SwitchesToGigabytesAtEightGiB) {
  struct Case {
    uint64_t total, free;
    const char* text;
  };
  // 0x200000000 is exactly 8 GiB and is shown in GB; one byte less stays in MB and rounds to
  // 8192.0. The percentage is the used part, (500 - 100) / 500 = 80.0%, and a total of 0 gives
  // 0.0% rather than a division by zero.
  const Case cases[] = {
      {0x200000000ull, 0x100000000ull, "C: 50.0% (4.0/8.0 GB)"},
      {0x1FFFFFFFFull, 0, "C: 100.0% (8192.0/8192.0 MB)"},
      {0x1FFFFFFFFull, 0x1FFFFFFFFull, "C: 0.0% (0.0/8192.0 MB)"},
      {500ull << 30, 100ull << 30, "C: 80.0% (400.0/500.0 GB)"},
      {0, 0, "C: 0.0% (0.0/0.0 MB)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDriveCapacity('C', c.total, c.free), c.text) << c.total;
  }
}

TEST(TestSize, AcceptsOnlyPositiveDecimalMegabytes) {
  EXPECT_EQ(ParseTestSizeBytes("1"), 1ull << 20);
  EXPECT_EQ(ParseTestSizeBytes("5000"), 5000ull << 20);
  EXPECT_EQ(ParseTestSizeBytes("4096"), 4096ull << 20);
  // Signs, spaces, suffixes and other notations refuse the whole text; it is not read up to the
  // first odd character. 4294967296 is 2^32: in bytes that is 2^52, which would fit 64 bits, so
  // the bound lies on the megabyte count.
  for (const char* bad : {"", "0", "000", "-1", "+5", " 100", "100 ", "12a", "1e3", "0x10",
                          "99999999999", "4294967296"}) {
    EXPECT_EQ(ParseTestSizeBytes(bad), std::nullopt) << '"' << bad << '"';
  }
}

TEST(TestDataMode, TextsOfTheThreePatterns) {
  EXPECT_EQ(TestDataModeText(0), "");
  EXPECT_EQ(TestDataModeText(1), "<All 0x00, 0Fill>");
  EXPECT_EQ(TestDataModeText(2), "<All 0xFF, 1Fill>");
  EXPECT_EQ(TestDataModeText(-3), "");
}

using PrepareTest = EngineTest;

TEST_F(PrepareTest, NamesFolderAndFileFromTheClockAndWritesTheFile) {
  clock.now = 0xABC;
  // Each reading moves the clock on by 0x10, which shows that the folder takes the first reading,
  // 0xABC, and the file the second, 0xACC.
  clock.step = 0x10;
  files.space = {0x200000000ull, 0x100000000ull, 0x100000000ull};
  Prepare();
  ASSERT_TRUE(Going());
  EXPECT_EQ(files.folders.count("/mnt/c/VeskQuarrim00000ABC"), 1u);
  const std::string file = "/mnt/c/VeskQuarrim00000ABC/VeskQuarrim00000ACC.tmp";
  ASSERT_EQ(files.files.count(file), 1u);
  EXPECT_EQ(files.files[file].size, 100 * MiB);
  EXPECT_EQ(CurrentRun().PreparedBytes(), 100 * MiB);  // what a front end shows of it
  EXPECT_EQ(CurrentRun().Result().capacity, "C: 50.0% (4.0/8.0 GB)");
  // The probe: 8 bytes, before the 1 MiB blocks.
  ASSERT_GE(files.transfers.size(), 101u);
  EXPECT_EQ(files.transfers[0].bytes, 8u);
  EXPECT_EQ(files.transfers[1].bytes, MiB);
  EXPECT_EQ(window.statuses, std::vector<std::string>{"Preparing..."});
  CleanUp();
  ExpectNothingLeft();
}

// With "/" as the location, plain joining would give "//VeskQuarrim00000001". The last listing
// holds only the fixture's own location, so nothing of the run stays at the root.
TEST_F(PrepareTest, RootLocationGetsNoDoubledSeparator) {
  spec.location.folder = "/";
  clock.now = 0x1;
  Prepare();
  ASSERT_TRUE(Going());
  EXPECT_EQ(files.folders.count("/VeskQuarrim00000001"), 1u);
  EXPECT_EQ(files.files.count("/VeskQuarrim00000001/VeskQuarrim00000001.tmp"), 1u);
  CleanUp();
  EXPECT_EQ(files.EntriesBelow("/"), std::vector<std::string>{"/mnt/c"});
}

TEST_F(PrepareTest, FreeSpaceEqualToTheSizeIsEnough) {
  files.space.availableBytes = 100 * MiB;
  files.space.freeBytes = 1ull << 39;  // only what this user may write counts
  Prepare();
  EXPECT_TRUE(Going());
  EXPECT_TRUE(window.boxTexts.empty());
  CleanUp();
  ExpectNothingLeft();
}

TEST_F(PrepareTest, FailedFirstSpaceQueryStillNamesTheDrive) {
  // The first query only feeds the capacity text, so its failure costs the figures and not the
  // run. The second one checks the room, and its failure does end the run, as in the RoomUnknown
  // case.
  files.fail.diskSpace = 1;
  Prepare();
  EXPECT_EQ(CurrentRun().Result().capacity, "C: -");
  EXPECT_TRUE(Going());
  CleanUp();
}

TEST_F(PrepareTest, TakenFolderNamesAreSkippedAndLeftAlone) {
  // A folder and a plain file both count as taken. As the clock does not move, the run has to
  // count up by itself, from 1000 over 1001 to 1002.
  files.folders.insert("/mnt/c/VeskQuarrim00001000");
  files.files["/mnt/c/VeskQuarrim00001000/precious"] = FakeNode{42, {}, false};
  files.files["/mnt/c/VeskQuarrim00001001"] = FakeNode{7, {}, false};
  Prepare();  // the clock stands still at 0x1000
  ASSERT_TRUE(Going());
  EXPECT_EQ(files.folders.count("/mnt/c/VeskQuarrim00001002"), 1u);
  CleanUp();
  EXPECT_EQ(
      files.EntriesBelow(LOCATION),
      (std::vector<std::string>{"/mnt/c/VeskQuarrim00001000", "/mnt/c/VeskQuarrim00001000/precious",
                                "/mnt/c/VeskQuarrim00001001"}));
  EXPECT_EQ(files.files["/mnt/c/VeskQuarrim00001000/precious"].size, 42u);
}

TEST_F(PrepareTest, GivesUpAfterABoundedNumberOfTakenNames) {
  // This takes the names 00001000 to 0000103F. The run must give up within these 64 tries, or it
  // would reach the free name 00001040 and start. The planted folders are empty, so the removal of
  // leftovers spares them.
  for (uint32_t n = 0; n < 64; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "/mnt/c/VeskQuarrim%08X", 0x1000 + n);
    files.folders.insert(name);
  }
  const auto planted = files.EntriesBelow(LOCATION);
  RunTest(TEST_SEQ);
  EXPECT_EQ(window.BoxFirstLines(), std::vector<std::string>{"create error"});
  EXPECT_EQ(files.EntriesBelow(LOCATION), planted);
  ExpectRunEnded();
}

// The file must be created only if its name is free; opening what is there would follow the link
// and write elsewhere. The planted entry then keeps the folder from being empty, so removing the
// folder fails too and brings the second box.
TEST_F(PrepareTest, FilePlantedInTheNewFolderIsNeitherOpenedNorRemoved) {
  // Someone slips a link in between the folder's creation and the probe.
  files.onCreateDirectory = [this](const std::string& folder) {
    files.files[folder + "/VeskQuarrim00001000.tmp"] = FakeNode{0, {}, true};
  };
  RunTest(TEST_SEQ);
  // The run says which of its paths it could not remove.
  EXPECT_EQ(window.BoxFirstLines(),
            (std::vector<std::string>{"create error", "The test folder could not be removed."}));
  EXPECT_EQ(files.files.count("/mnt/c/VeskQuarrim00001000/VeskQuarrim00001000.tmp"), 1u);
  EXPECT_TRUE(files.opens.empty());
  ExpectRunEnded();
}

TEST_F(PrepareTest, FillsTheBufferByTestDataMode) {
  struct Case {
    TestDataMode mode;
    std::vector<unsigned char> head;
  };
  const Case cases[] = {
      {0, {0xEA, 0xEA, 0xE6, 0xE6, 0xAA, 0xAA, 0xB0, 0xB0}},
      {1, {0, 0, 0, 0, 0, 0, 0, 0}},
      {2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {9, {0xEA, 0xEA, 0xE6, 0xE6, 0xAA, 0xAA, 0xB0, 0xB0}},
  };
  for (const auto& c : cases) {
    // Modes 0 and 9 expect the same first bytes, which holds only if the generator starts afresh
    // for each case. Mode 9 is unknown and falls back to the random data of mode 0.
    random = RandomSource();
    spec.dataMode = c.mode;
    Prepare();
    ASSERT_TRUE(Going());
    const auto& head = files.files.begin()->second.head;
    ASSERT_GE(head.size(), 8u);
    EXPECT_EQ(std::vector<unsigned char>(head.begin(), head.begin() + 8), c.head) << c.mode;
    CleanUp();
  }
}

TEST_F(PrepareTest, StopDuringPreWritingEndsWithoutAMessage) {
  int writes = 0;
  files.onTransfer = [&] {
    // The stop comes from inside the tenth transfer, so the run has to look for it between blocks.
    // A stop is no failure: it shows no box, but "done" is still reported.
    if (++writes == 10) StopRun();
  };
  RunTest(TEST_SEQ);
  EXPECT_TRUE(window.boxTexts.empty());
  EXPECT_EQ(writes, 10);  // the probe and 9 blocks: nothing after the stop
  EXPECT_EQ(window.statuses, std::vector<std::string>{"Preparing..."});
  EXPECT_EQ(window.events, (std::vector<std::string>{"status Preparing...", "done"}));
  ExpectRunEnded();
  ExpectNothingLeft();
}

// Every way a run can fail before or during its test: the text shown, and a
// clean drive afterwards.
struct FailureCase {
  const char* name;
  std::function<void(EngineTest&, testing::FakeFileService&, RunSpec&)> arrange;
  const char* text;
  // True where the run fails before its folder exists; then the journal may hold no mkdir and no
  // file may have been opened.
  bool createsNothing;
};

// GoogleTest finds this function by argument-dependent lookup and prints the name; without it a
// failing case would be shown as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class RunFailureTest : public EngineTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RunFailureTest, ShowsItsTextAndLeavesNothingBehind) {
  const FailureCase& c = GetParam();
  c.arrange(*this, files, spec);
  RunTest(TEST_SEQ);
  EXPECT_EQ(window.BoxFirstLines(), std::vector<std::string>{c.text});
  EXPECT_EQ(Score(0), 0.0);
  ExpectRunEnded();
  ExpectNothingLeft();
  if (c.createsNothing) {
    for (const auto& entry : files.journal) EXPECT_NE(entry.rfind("mkdir", 0), 0u) << entry;
    EXPECT_TRUE(files.opens.empty());
  }
}

using F = testing::FakeFileService;
using C = RunSpec;
using T = EngineTest;

// Calls are counted over the whole run. Open 1 is the probe, 2 the test file, 3 the first pass.
// Write 1 is the probe and 2 to 101 are the 1 MiB blocks, so 40 is the 39th block and 101 the
// last. Close 2 is the test file's. Space query 1 is for the capacity text, 2 for the room. If the
// run changes this order, the numbers here must follow, or the cases fail at another step than
// their names say.
INSTANTIATE_TEST_SUITE_P(
    Failures, RunFailureTest,
    ::testing::Values(FailureCase{"SizeZero", [](T&, F&, C& c) { c.sizeBytes = 0; },
                                  "Invalid test size.", true},
                      FailureCase{"SizeNotWholeMiB", [](T&, F&, C& c) { c.sizeBytes = MiB + 1; },
                                  "Invalid test size.", true},
                      FailureCase{"DriveWithoutLocation",
                                  [](T&, F&, C& c) { c.location = {"", std::nullopt, 'Q'}; },
                                  "create error", true},
                      FailureCase{"FolderNotCreatable", [](T&, F& f, C&) { f.fail.createDir = 1; },
                                  "create error", true},
                      FailureCase{"OneByteTooLittleRoom",
                                  [](T&, F& f, C&) { f.space.availableBytes = 100 * MiB - 1; },
                                  "capacity error", false},
                      FailureCase{"RoomUnknown", [](T&, F& f, C&) { f.fail.diskSpace = 2; },
                                  "capacity error", false},
                      FailureCase{"ProbeNotCreatable", [](T&, F& f, C&) { f.fail.open = 1; },
                                  "create error", false},
                      FailureCase{"ProbeWriteFails", [](T&, F& f, C&) { f.fail.write = 1; },
                                  "write error", false},
                      FailureCase{"NoBuffer", [](T&, F& f, C&) { f.fail.allocate = true; },
                                  "Failed VirtualAlloc().", false},
                      FailureCase{"TestFileNotCreatable", [](T&, F& f, C&) { f.fail.open = 2; },
                                  "create error", false},
                      FailureCase{"BlockWriteFails", [](T&, F& f, C&) { f.fail.write = 40; },
                                  "write error", false},
                      FailureCase{"LastBlockWriteFails", [](T&, F& f, C&) { f.fail.write = 101; },
                                  "write error", false},
                      FailureCase{"TestFileCloseFails", [](T&, F& f, C&) { f.fail.close = 2; },
                                  "write error", false},
                      FailureCase{"PassFileNotOpenable", [](T&, F& f, C&) { f.fail.open = 3; },
                                  "create error", false},
                      FailureCase{"ReadFailsInFirstTest", [](T&, F& f, C&) { f.fail.read = 1; },
                                  "read error", false}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

// Each failure says why beside its text: the system's reason and the path.
TEST_F(EngineTest, FailuresAddTheReasonAndThePath) {
  struct Case {
    const char* name;
    std::function<void(testing::FakeFileService&)> arrange;
    const char* text;
  };
  const std::string file = "/mnt/c/VeskQuarrim00001000/VeskQuarrim00001000.tmp";
  const Case cases[] = {
      {"folder refused",
       [](auto& f) {
         f.fail.createDir = 1;
         f.fail.error = EACCES;
       },
       "create error\nPermission denied: /mnt/c"},
      {"probe refused",
       [](auto& f) {
         f.fail.open = 1;
         f.fail.error = EROFS;
       },
       "create error\nRead-only file system: /mnt/c/VeskQuarrim00001000/VeskQuarrim00001000.tmp"},
      {"full",
       [](auto& f) {
         f.fail.write = 30;
         f.fail.error = ENOSPC;
       },
       "write error\nNo space left on device: /mnt/c/VeskQuarrim00001000/VeskQuarrim00001000.tmp"},
      {"file size limit",
       [](auto& f) {
         f.fail.write = 1;
         f.fail.error = EFBIG;
       },
       "write error\nFile too large: /mnt/c/VeskQuarrim00001000/VeskQuarrim00001000.tmp"},
      {"space unknown",
       [](auto& f) {
         f.fail.diskSpace = 2;
         f.fail.error = EIO;
       },
       "capacity error\nInput/output error: /mnt/c/VeskQuarrim00001000"},
      {"too little room", [](auto& f) { f.space.availableBytes = 1; }, "capacity error"},
  };
  // Too little room is the run's own finding with no system error behind it, so that text has no
  // second line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake drops the counts, faults and records of the last case, but also the location,
    // which has to be put back. Assigning in place keeps the object's address, so pointers to it
    // stay valid.
    files = testing::FakeFileService{};
    files.folders.insert(LOCATION);
    window.boxTexts.clear();
    c.arrange(files);
    RunTest(TEST_SEQ);
    EXPECT_EQ(window.boxTexts, std::vector<std::string>{c.text});
    ExpectNothingLeft();
  }
}

// A drive unmounted after the list was read leaves its empty mount point on
// the file system below: the run must not write there.
TEST_F(PrepareTest, ALocationOffTheListedFileSystemGetsNothingWritten) {
  // The id stands for the file system seen when the list was read. The first Prepare meets the
  // same one and goes on, which shows that the check does not refuse every listed location.
  spec.location.listed = platform::FileSystemId{0x0800000001ull, 42};
  files.fileSystems[LOCATION] = {0x0800000001ull, 42};
  Prepare();
  ASSERT_TRUE(Going()) << "the listed file system is still there";
  CleanUp();

  files.fileSystems[LOCATION] = {0x0800000002ull, 7};  // unmounted: the parent's now
  // The first preparation left its mkdir in the journal and its opens in the list, and the checks
  // below want neither.
  files.journal.clear();
  files.opens.clear();
  window.boxTexts.clear();
  window.Clear();
    window.journal = &files.journal;
  RunTest(TEST_SEQ);
  EXPECT_EQ(window.boxTexts,
            std::vector<std::string>{"create error\nNot on the file system the drive list showed: "
                                     "/mnt/c"});
  EXPECT_TRUE(files.opens.empty());
  for (const auto& entry : files.journal) EXPECT_NE(entry.rfind("mkdir", 0), 0u) << entry;
  ExpectRunEnded();
  ExpectNothingLeft();
}

TEST_F(PrepareTest, AReplacedTestFileIsNeitherUsedNorRemoved) {
  const std::string file = "/mnt/c/VeskQuarrim00001000/VeskQuarrim00001000.tmp";
  // Time is up after 10 transfers, yet the swap waits for transfer 100, so it relies on the
  // sequential pass going on past that point. The new node has the same name and size; only inode
  // 999 tells it apart.
  FireAfterTransfers({10});
  // At the end of the read warm-up another file (a hard link) takes the name.
  onPassTransfer = [&](int pass, int transfers) {
    if (pass == 0 && transfers == 100) files.files[file] = FakeNode{100 * MiB, {}, false, 999};
  };
  RunTest(TEST_SEQ);
  // The next pass meets the swapped file when it opens it, hence the create error; the clean-up
  // then refuses to delete the same file.
  EXPECT_EQ(window.BoxFirstLines(),
            (std::vector<std::string>{"create error", "The test file could not be removed."}));
  EXPECT_EQ(window.boxTexts[0],
            "create error\nReplaced by something the run did not create: " + file);
  EXPECT_EQ(
      window.boxTexts[1],
      "The test file could not be removed.\nReplaced by something the run did not create: " + file);
  ASSERT_EQ(files.files.count(file), 1u);
  EXPECT_EQ(files.files[file].inode, 999u) << "the other file is untouched";
  EXPECT_EQ(PassFiles().size(), 1u) << "no pass after the swap";
  ExpectRunEnded();
}

// The window's language reaches the engine's own texts, the test folder's
// reasons included, with the path put where the translation has it.
TEST_F(PrepareTest, TheEnginesTextsComeInTheLanguageWithThePathFilledIn) {
  texts.fileNotRemoved = "Testdatei nicht entfernt.";
  texts.replacedByOther = "Ersetzt";
  // The path goes where %1 stands, here in front. The reason in replacedByOther has no such mark
  // and gets a colon and the path after it.
  texts.leftoverRemoved = "%1: alter Testordner entfernt";
  files.folders.insert("/mnt/c/VeskQuarrim0000AAAA");
  files.files["/mnt/c/VeskQuarrim0000AAAA/VeskQuarrim0000AAAA.tmp"] = FakeNode{MiB, {}, false};
  const std::string file = "/mnt/c/VeskQuarrim00001000/VeskQuarrim00001000.tmp";
  FireAfterTransfers({10});
  onPassTransfer = [&](int pass, int transfers) {
    if (pass == 0 && transfers == 100) files.files[file] = FakeNode{100 * MiB, {}, false, 999};
  };
  RunTest(TEST_SEQ);
  EXPECT_EQ(window.notices,
            std::vector<std::string>{"/mnt/c/VeskQuarrim0000AAAA: alter Testordner entfernt"});
  ASSERT_EQ(window.boxTexts.size(), 2u);
  EXPECT_EQ(window.boxTexts[1], "Testdatei nicht entfernt.\nErsetzt: " + file);
}

// What a clean-up cannot remove is named, so the user can remove it.
TEST_F(PrepareTest, ACleanUpThatCannotRemoveSaysWhichPathIsLeft) {
  struct Case {
    const char* name;
    std::function<void(testing::FakeFileService&)> arrange;
    const char* text;
  };
  const Case cases[] = {
      {"file",
       [](auto& f) {
         // Deletion 1 removes the probe, so deletion 2 is the test file at the clean-up.
         f.fail.deleteFile = 2;
         f.fail.error = EPERM;
       },
       "The test file could not be removed.\nOperation not permitted: "
       "/mnt/c/VeskQuarrim00001000/VeskQuarrim00001000.tmp"},
      {"folder",
       [](auto& f) {
         f.fail.removeDir = 1;
         f.fail.error = EBUSY;
       },
       "The test folder could not be removed.\nDevice or resource busy: "
       "/mnt/c/VeskQuarrim00001000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.fail = {};
    files.calls = {};
    clock.now = 0x1000;
    window.boxTexts.clear();
    window.Clear();
    window.journal = &files.journal;
    c.arrange(files);
    RunTest(TEST_SEQ);
    // In the file case the folder has to stay as well, but only the file is named, so there is
    // still one box.
    EXPECT_EQ(window.boxTexts, std::vector<std::string>{c.text});
    ExpectRunEnded();
    // The next case would otherwise meet what this one left, as a leftover to remove or as a taken
    // name.
    files.files.clear();
    files.folders = {LOCATION};
  }
}

// Folders of killed runs are removed before the run prepares; nothing that
// is not plainly such a leftover is touched.
TEST_F(PrepareTest, RemovesTheLeftoversOfKilledRunsAndSaysSo) {
  // Only the first two folders are leftovers. Each of the others falls short somewhere: a locked
  // file, another owner, an extra or foreign file, the wrong digits, the wrong folder name, or no
  // file at all.
  auto plant = [this](const std::string& folder, std::vector<std::string> names) {
    files.folders.insert(folder);
    for (const auto& name : names)
      files.files[folder + "/" + name] = FakeNode{100 * MiB, {}, false};
  };
  // The digits of folder and file differ here, AAAA and AAAB. They need not match, since each name
  // comes from its own reading of the clock.
  plant("/mnt/c/VeskQuarrim0000AAAA", {"VeskQuarrim0000AAAB.tmp"});  // abandoned
  plant("/mnt/c/VeskQuarrim0000BBBB", {"VeskQuarrim0000BBBB.tmp"});  // abandoned
  plant("/mnt/c/VeskQuarrim0000CCCC", {"VeskQuarrim0000CCCC.tmp"});  // a live run's
  files.locked.insert("/mnt/c/VeskQuarrim0000CCCC/VeskQuarrim0000CCCC.tmp");
  plant("/mnt/c/VeskQuarrim0000DDDD", {"VeskQuarrim0000DDDD.tmp"});  // another user's
  files.foreignFolders.insert("/mnt/c/VeskQuarrim0000DDDD");
  plant("/mnt/c/VeskQuarrim0000EEEE", {"VeskQuarrim0000EEEE.tmp", "notes.txt"});
  plant("/mnt/c/VeskQuarrim0000FFFF", {"photo.jpg"});
  plant("/mnt/c/VeskQuarrim0000abcd", {"VeskQuarrim0000abcd.tmp"});  // not the program's digits
  plant("/mnt/c/VeskQuarrimX", {"VeskQuarrim00000001.tmp"});
  plant("/mnt/c/Photos", {"VeskQuarrim00000001.tmp"});
  plant("/mnt/c/VeskQuarrim00000010", {});
  const auto before = files.EntriesBelow(LOCATION);
  files.space.availableBytes = 150 * MiB;  // room only once the leftovers are gone

  Prepare();
  ASSERT_TRUE(Going());
  EXPECT_EQ(window.notices,
            std::vector<std::string>{
                "Removed a test folder left by an earlier run: /mnt/c/VeskQuarrim0000AAAA\n"
                "Removed a test folder left by an earlier run: /mnt/c/VeskQuarrim0000BBBB"});
  EXPECT_TRUE(window.boxTexts.empty());
  CleanUp();
  std::vector<std::string> expected;
  // CleanUp has taken this run's own folder away, so only AAAA and BBBB with their files may be
  // missing from the earlier listing.
  for (const auto& entry : before) {
    if (entry.find("AAAA") == std::string::npos && entry.find("BBBB") == std::string::npos) {
      expected.push_back(entry);
    }
  }
  EXPECT_EQ(files.EntriesBelow(LOCATION), expected);
  // The notice comes before anything of this run.
  EXPECT_EQ(files.journal[0].rfind("delete /mnt/c/VeskQuarrim0000AAAA/", 0), 0u);
}

}  // namespace
}  // namespace vqx::bench
