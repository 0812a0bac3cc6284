/*
 * Checks that calls made on a benchmark's worker thread reach the dialog in the right way. Status,
 * score and done calls are posted as messages whose values travel in the payload, and they wait
 * until the window's own thread runs its posted work. Failures and notices go straight to the
 * window's message box from the calling thread. The fixture installs a fake window factory, opens
 * a recording dialog and hands it to the observer, so each test can join its worker first and then
 * inspect what arrived.
 */
#include "ui/quarrim_dlg_run_observer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/fake_html_window.h"
#include "ui/html_dialog_ex.h"

namespace vqx::ui {
namespace {

using test::FakeHtmlWindow;
using test::FakeHtmlWindowFactory;

// A dialog whose message table records the run's three messages with their values.
class RecordingDialog : public CDHtmlDialogEx {
 public:
  RecordingDialog() : CDHtmlDialogEx(1, 1, nullptr) {}
  std::vector<std::string> received;

 protected:
  MessageMap GetMessageMap() override {
    MessageMap map;
    map.push_back(OnMessageEntry(RUN_STATUS_MESSAGE, [this](const WindowMessage& m) {
      // The pointer form of any_cast gives null on a type mismatch instead of throwing, so a wrong
      // payload fails the assertion and leaves only this handler.
      const auto* status = std::any_cast<std::string>(&m.payload);
      ASSERT_NE(status, nullptr);
      received.push_back("status " + *status);
    }));
    for (const uint32_t id : {RUN_SCORE_MESSAGE, RUN_DONE_MESSAGE}) {
      // The id is captured by value because the handler runs long after the loop variable is gone.
      map.push_back(OnMessageEntry(id, [this, id](const WindowMessage& m) {
        const auto* result = std::any_cast<bench::RunResult>(&m.payload);
        ASSERT_NE(result, nullptr);
        received.push_back(std::string(id == RUN_SCORE_MESSAGE ? "score " : "done ") +
                           std::to_string(static_cast<int>(result->results[0].mbps)));
      }));
    }
    return map;
  }
};

class MainRunObserverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory must be in place before InitModal, which is where the dialog gets its window.
    CDHtmlDialogEx::SetWindowFactory(&factory);
    ASSERT_TRUE(dialog.InitModal());
    window = factory.Last();
  }
  // The factory is registered through a static call but belongs to this fixture, so it is
  // unregistered before the fixture is destroyed.
  void TearDown() override { CDHtmlDialogEx::SetWindowFactory(nullptr); }

  static bench::RunResult ResultOf(double mbps) {
    bench::RunResult result;
    result.results[0].mbps = mbps;
    return result;
  }

  // Members are destroyed in reverse order, so the observer goes before the dialog it refers to,
  // and the dialog before the factory.
  FakeHtmlWindowFactory factory;
  RecordingDialog dialog;
  FakeHtmlWindow* window = nullptr;
  MainRunObserver observer{dialog};
};

TEST_F(MainRunObserverTest, TheRunsCallsArriveInOrderWithTheirValuesOnTheWindowThread) {
  std::thread worker([this] {
    observer.OnStatus("Preparing...");
    observer.OnScore(ResultOf(512));
    observer.OnStatus("Sequential Read [1/3]");
    observer.OnDone(ResultOf(600));
  });
  // Joining first makes it safe to read the dialog's record here without a lock.
  worker.join();
  EXPECT_TRUE(dialog.received.empty());  // nothing runs on the worker's thread
  window->RunPosted();
  EXPECT_EQ(dialog.received, (std::vector<std::string>{"status Preparing...", "score 512",
                                                       "status Sequential Read [1/3]",
                                                       "done 600"}));
}

TEST_F(MainRunObserverTest, FailuresAndNoticesAreShownInTheWindowsMessageBox) {
  std::thread worker([this] {
    observer.OnFailure({"Writing the test file failed.",
                        std::make_error_code(std::errc::io_error), "/mnt/x/f.tmp",
                        "Input/output error"});
    observer.OnNotice("Removed a test folder left by an earlier run: /mnt/x/old");
  });
  worker.join();
  // No posted work is run before this, so the boxes must already have been shown by the worker's
  // own calls.
  const auto boxes = window->MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Writing the test file failed.\nInput/output error: /mnt/x/f.tmp");
  EXPECT_EQ(boxes[1].text, "Removed a test folder left by an earlier run: /mnt/x/old");
  for (const auto& box : boxes) {
    EXPECT_EQ(box.caption, "vqx");
    EXPECT_FALSE(box.fromWindowThread);
  }
}

}  // namespace
}  // namespace vqx::ui
