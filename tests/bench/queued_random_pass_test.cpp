// The queued random test: 32 requests in flight, passes that drain before
// they end, and failures seen inside the wait or at the end of a pass.
#include <map>
#include <set>

#include "engine_fixture.h"

namespace vqx::bench {
namespace {

using QueuedTest = EngineTest;

std::vector<testing::FakeOpenRecord> QueuedFiles(const testing::FakeFileService& files) {
  std::vector<testing::FakeOpenRecord> queued;
  for (const auto& open : files.opens) {
    if (open.async) queued.push_back(open);
  }
  return queued;
}

TEST_F(QueuedTest, PostsItsTextsInOrder) {
  spec.passes = 3;
  FireAfterTransfers({100});
  RunTest(TEST_4KQD32);
  EXPECT_EQ(window.statuses,
            (std::vector<std::string>{
                "Preparing...", "Preparing... Random Read (QD=32)", "Random Read 4KB (QD=32) [1/3]",
                "Random Read 4KB (QD=32) [2/3]", "Random Read 4KB (QD=32) [3/3]",
                "Preparing... Random Write (QD=32)", "Random Write 4KB (QD=32) [1/3]",
                "Random Write 4KB (QD=32) [2/3]", "Random Write 4KB (QD=32) [3/3]"}));
  EXPECT_EQ(window.scores, 8);
  EXPECT_TRUE(window.boxTexts.empty());
  ExpectRunEnded();
  ExpectNothingLeft();
}

TEST_F(QueuedTest, KeepsThirtyTwoInFlightAndDrainsBeforeAPassEnds) {
  spec.passes = 2;
  for (const int fireAfter : {1, 31, 32, 33, 100, 500}) {
    files.opens.clear();
    window.boxTexts.clear();
    FireAfterTransfers({fireAfter});
    RunTest(TEST_4KQD32);
    EXPECT_TRUE(window.boxTexts.empty());
    const auto queued = QueuedFiles(files);
    ASSERT_EQ(queued.size(), 6u);
    for (const auto& pass : queued) {
      EXPECT_GE(pass.submitted, 32u) << fireAfter;
      EXPECT_EQ(pass.completedOk, pass.submitted) << fireAfter;
      EXPECT_EQ(pass.inFlightAtClose, 0u) << fireAfter;
      EXPECT_EQ(pass.maxInFlight, 32u);
      EXPECT_EQ(pass.reusedInFlight, 0u) << "a record reused while its request was in flight";
      ASSERT_FALSE(pass.inFlightAtWait.empty());
      EXPECT_EQ(pass.inFlightAtWait.front(), 32u);
      // While the timer runs, every wait finds the queue full.
      const std::size_t fullWaits = static_cast<std::size_t>(fireAfter) / 32;
      for (std::size_t w = 0; w < fullWaits && w < pass.inFlightAtWait.size(); ++w) {
        EXPECT_EQ(pass.inFlightAtWait[w], 32u) << fireAfter << " wait " << w;
      }
    }
  }
}

TEST_F(QueuedTest, ScoresCompletedTransfersOverTheElapsedTime) {
  FireAfterTransfers({100});
  RunTest(TEST_4KQD32);
  const auto queued = QueuedFiles(files);
  ASSERT_EQ(queued.size(), 4u);
  EXPECT_DOUBLE_EQ(Score(6), queued[1].completedOk * 4.096 / 6000);
  EXPECT_DOUBLE_EQ(Score(7), queued[3].completedOk * 4.096 / 6000);
  EXPECT_TRUE(queued[3].flushed);
  EXPECT_FALSE(queued[1].flushed);
}

TEST_F(QueuedTest, PositionsLieOnBlockBoundariesInsideTheFile) {
  for (const char* size : {"1000", "5000"}) {
    files.transfers.clear();
    files.opens.clear();
    spec.sizeBytes = std::stoull(size) * MiB;
    FireAfterTransfers({3000});
    RunTest(TEST_4KQD32);
    const uint64_t fileBytes = std::stoull(size) * MiB;
    uint64_t highest = 0;
    std::size_t checked = 0;
    for (const auto& t : files.transfers) {
      if (!t.async) continue;
      ASSERT_EQ(t.offset % 4096, 0u);
      ASSERT_LE(t.offset + 4096, fileBytes);
      ASSERT_EQ(t.bytes, 4096u);
      highest = std::max(highest, t.offset);
      ++checked;
    }
    EXPECT_GE(checked, 12000u);
    EXPECT_GT(highest, fileBytes - fileBytes / 50) << size;
    if (fileBytes > (4ull << 30)) {
      EXPECT_GT(highest, 4ull << 30);
    }
  }
}

// The test file of the last run: the one its preparation created.
std::string CreatedTestFile(const testing::FakeFileService& files) {
  for (const auto& open : files.opens) {
    if (open.mode == platform::OpenMode::CreateNew) return open.path;
  }
  return {};
}

TEST_F(QueuedTest, FailuresShowTheDirectionsTextAndWhy) {
  struct Case {
    const char* name;
    void (*arrange)(testing::FakeFileService&);
    const char* text;
    const char* reason;  // the system's, on the second line with the test file's path
    bool readScored;
  };
  const Case cases[] = {
      // Seen inside the wait: an error completion. The requests still in
      // flight are cancelled, and their completions must not stand in for it.
      {"read completion", [](testing::FakeFileService& f) { f.fail.asyncReadCompletion = 40; },
       "read error", "Input/output error", false},
      {"write completion",
       [](testing::FakeFileService& f) {
         f.fail.asyncWriteCompletion = 300;
         f.fail.error = ENOSPC;
       },
       "write error", "No space left on device", true},
      // Seen at the end of the pass.
      {"write close", [](testing::FakeFileService& f) { f.fail.asyncClose = 3; }, "write error",
       "Input/output error", true},
      {"write flush",
       [](testing::FakeFileService& f) {
         f.fail.flush = 1;
         f.fail.error = EDQUOT;
       },
       "write error", "Disk quota exceeded", true},
      {"read close", [](testing::FakeFileService& f) { f.fail.asyncClose = 2; }, "read error",
       "Input/output error", false},
      {"not openable", [](testing::FakeFileService& f) { f.fail.openAsync = 2; }, "create error",
       "Input/output error", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.fail = {};
    files.calls = {};
    files.opens.clear();
    window.boxTexts.clear();
    window.Clear();
    window.journal = &files.journal;
    c.arrange(files);
    FireAfterTransfers({200});
    RunTest(TEST_4KQD32);
    EXPECT_EQ(window.boxTexts, std::vector<std::string>{std::string(c.text) + "\n" + c.reason +
                                                        ": " + CreatedTestFile(files)});
    EXPECT_EQ(Score(6) > 0.0, c.readScored);
    EXPECT_EQ(Score(7), 0.0);
    for (const auto& pass : QueuedFiles(files)) EXPECT_TRUE(pass.closed);
    ExpectRunEnded();
    ExpectNothingLeft();
  }
}

TEST_F(QueuedTest, ErrorCompletionEndsTheWaitAndTheRestIsCancelled) {
  files.fail.asyncWriteCompletion = 10;
  FireAfterTransfers({200});
  RunTest(TEST_4KQD32);
  const auto box = std::find(files.journal.begin(), files.journal.end(), "box write error");
  ASSERT_NE(box, files.journal.end());
  EXPECT_EQ(*(box - 1), "close");  // closed without a flush
  EXPECT_EQ(std::count(files.journal.begin(), box, "flush"), 0);
  EXPECT_NE(std::find(files.journal.begin(), box, "cancel"), box);
  const auto queued = QueuedFiles(files);
  // No successor was issued once the pass had failed.
  EXPECT_LT(queued.back().submitted, 32u + 10u);
}

TEST_F(QueuedTest, RefusedSubmissionsFailAfterOneWait) {
  files.fail.refuseSubmits = true;
  FireAfterTransfers({100});
  RunTest(TEST_4KQD32);
  EXPECT_EQ(window.boxTexts,
            std::vector<std::string>{"read error\nInput/output error: " + CreatedTestFile(files)});
  std::vector<std::string> waits;
  for (const auto& entry : files.journal) {
    if (entry.rfind("wait", 0) == 0) waits.push_back(entry);
  }
  EXPECT_EQ(waits, std::vector<std::string>{"wait 1000"});
  EXPECT_EQ(Score(6), 0.0);
  ExpectRunEnded();
  ExpectNothingLeft();
}

// The test file as the fake holds it.
testing::FakeNode& TestFileNode(testing::FakeFileService& files) {
  for (auto& [path, node] : files.files) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".tmp") == 0) return node;
  }
  throw std::runtime_error("no test file");
}

TEST_F(QueuedTest, FileCutShortFromOutsideFailsTheDirection) {
  for (const uint64_t cutTo : {uint64_t{0}, 8 * MiB}) {
    files.fail = {};
    files.opens.clear();
    window.boxTexts.clear();
    window.Clear();
    window.journal = &files.journal;
    passesStarted = 0;
    FireAfterTransfers({100});
    onPassTransfer = [&](int pass, int transfers) {
      if (pass == 1 && transfers == 10) TestFileNode(files).size = cutTo;
    };
    RunTest(TEST_4KQD32);
    onPassTransfer = nullptr;
    // Nothing moved and no error: a read beyond the end, as a synchronous read says.
    EXPECT_EQ(window.boxTexts,
              std::vector<std::string>{"read error\nNo data available: " + CreatedTestFile(files)})
        << cutTo;
    ExpectRunEnded();
    ExpectNothingLeft();
  }
}

TEST_F(QueuedTest, ShortTransferIsFinishedBeforeItCounts) {
  for (const int shortOne : {150, 420}) {  // a read pass, a write pass
    files.fail = {};
    files.calls = {};
    files.opens.clear();
    files.transfers.clear();
    files.fail.asyncShortCompletion = shortOne;
    FireAfterTransfers({100});
    RunTest(TEST_4KQD32);
    EXPECT_TRUE(window.boxTexts.empty());
    const auto queued = QueuedFiles(files);
    ASSERT_EQ(queued.size(), 4u);
    const std::size_t firstQueued = files.opens.size() - 4;
    for (std::size_t pass : {1u, 3u}) {
      uint64_t bytes = 0;
      for (const auto& t : files.transfers) {
        if (t.file == firstQueued + pass) bytes += t.bytes;
      }
      EXPECT_EQ(bytes % 4096, 0u) << shortOne << " pass " << pass;
      const double score = Score(pass == 1 ? 6 : 7);
      EXPECT_DOUBLE_EQ(score, static_cast<double>(bytes) / 1000.0 / 6000.0) << shortOne;
    }
    const bool sawShort = std::any_of(files.transfers.begin(), files.transfers.end(), [](auto& t) {
      return t.async && t.bytes == testing::FAKE_SHORT_BYTES;
    });
    EXPECT_TRUE(sawShort);
    // The rest of the block is asked for where it lies in the file and lands
    // where it belongs in the buffer.
    for (auto t = files.transfers.begin(); t != files.transfers.end(); ++t) {
      if (!t->async || t->bytes != testing::FAKE_SHORT_BYTES) continue;
      const auto rest = std::find_if(t + 1, files.transfers.end(), [&](const auto& r) {
        return r.file == t->file && r.buffer == static_cast<const char*>(t->buffer) + t->bytes;
      });
      ASSERT_NE(rest, files.transfers.end()) << shortOne;
      EXPECT_EQ(rest->offset, t->offset + testing::FAKE_SHORT_BYTES) << shortOne;
      EXPECT_EQ(rest->bytes, 4096u - testing::FAKE_SHORT_BYTES) << shortOne;
    }
  }
}

// Direct transfers land in the caller's pages, where a file system that
// checksums its data checks them: requests in flight together must never
// share a block. Through the cache they may (the kernel copies).
TEST_F(QueuedTest, DirectRequestsInFlightEachHaveABlockOfTheirOwn) {
  for (const IoMode mode : {IO_MODE_CACHED, IO_MODE_DIRECT}) {
    files.opens.clear();
    files.transfers.clear();
    spec.ioMode = mode;
    FireAfterTransfers({200});
    RunTest(TEST_4KQD32);
    ASSERT_TRUE(window.boxTexts.empty());
    std::map<std::size_t, std::set<const char*>> blocksOfPass;
    for (const auto& t : files.transfers) {
      if (t.async) blocksOfPass[t.file].insert(static_cast<const char*>(t.buffer));
    }
    ASSERT_EQ(blocksOfPass.size(), 4u);
    for (const auto& [file, blocks] : blocksOfPass) {
      if (mode == IO_MODE_CACHED) {
        EXPECT_EQ(blocks.size(), 1u);
        continue;
      }
      ASSERT_EQ(blocks.size(), 32u) << "pass file " << file;
      const char* previous = nullptr;
      for (const char* block : blocks) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4096, 0u);
        if (previous != nullptr) {
          EXPECT_GE(block - previous, 4096);
        }
        previous = block;
      }
    }
  }
}

// As in the sequential test, the first stop request ends the run after the
// pass going on: that pass runs to its timer and is scored, and no later
// one starts.
TEST_F(QueuedTest, StopRequestLetsThePassGoingOnRunToItsTimer) {
  struct Case {
    int stopInPass;  // 0: the warm-up
    std::vector<std::string> statuses;
  };
  const Case cases[] = {
      {0, {"Preparing... Random Read (QD=32)", "Random Read 4KB (QD=32) [1/3]"}},
      {2,
       {"Preparing... Random Read (QD=32)", "Random Read 4KB (QD=32) [1/3]",
        "Random Read 4KB (QD=32) [2/3]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stopInPass);
    files.opens.clear();
    window.Clear();
    window.journal = &files.journal;
    spec.passes = 3;
    // The scored passes do 200, 300 and 100 blocks: the one stopped in is the best.
    FireAfterTransfers({100, 200, 300, 100});
    onPassTransfer = [&](int pass, int transfers) {
      if (pass == c.stopInPass && transfers == 5) StopRun();
    };
    RunTest(TEST_4KQD32);
    onPassTransfer = nullptr;
    EXPECT_TRUE(window.boxTexts.empty());
    EXPECT_EQ(StatusesFrom("Preparing... Random Read"), c.statuses);
    const auto queued = QueuedFiles(files);
    ASSERT_EQ(queued.size(), c.statuses.size()) << "no write direction";
    const auto& last = queued.back();
    EXPECT_GE(last.completedOk, c.stopInPass == 0 ? 200u : 300u) << "ran to its timer";
    EXPECT_EQ(last.inFlightAtClose, 0u) << "drained";
    EXPECT_DOUBLE_EQ(Score(6), last.completedOk * 4.096 / 6000);
    EXPECT_EQ(Score(7), 0.0);
    ExpectRunEnded();
    ExpectNothingLeft();
  }
}

TEST_F(QueuedTest, StopRequestEndsAPassWhoseRequestsNeverReturn) {
  files.fail.asyncStuckAfter = 150;  // in the first scored read pass
  FireAfterTransfers({100});
  onPassTransfer = [this](int pass, int transfers) {
    if (pass == 1 && transfers == 5) StopRun();
  };
  RunTest(TEST_4KQD32);
  EXPECT_TRUE(window.boxTexts.empty());
  EXPECT_EQ(Score(6), 0.0);  // nothing to score
  EXPECT_EQ(window.scores, 0);
  EXPECT_EQ(QueuedFiles(files).size(), 2u);  // no write direction
  ExpectRunEnded();
  ExpectNothingLeft();
}

TEST_F(QueuedTest, OpensNothingWhenTheRunIsOverBeforeIt) {
  window.onStatus = [this](const std::string& status) {
    if (status == "Preparing...") StopRun();
  };
  RunTest(TEST_4KQD32);
  EXPECT_EQ(window.statuses, std::vector<std::string>{"Preparing..."});
  EXPECT_TRUE(QueuedFiles(files).empty());
  ExpectRunEnded();
}

}  // namespace
}  // namespace vqx::bench
