/*
 * Checks how a benchmark worker thread reaches a dialog through MainBenchWindow. Each test
 * initialises a dialog on a fake HTML window and then drives the bench window bound to it. Posted
 * notifications wait in the fake window until RunPosted hands them to the dialog's message map,
 * timers elapse when the test fires them, and message boxes are recorded during the worker's own
 * call.
 */
#include "ui/quarrim_dlg_bench_window.h"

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

// A dialog whose message table records the worker's three notifications.
class RecordingDialog : public CDHtmlDialogEx {
 public:
  RecordingDialog() : CDHtmlDialogEx(1, 1, nullptr) {}
  std::vector<std::string> received;

 protected:
  MessageMap GetMessageMap() override {
    MessageMap map;
    for (const uint32_t id :
         {bench::WM_BENCH_SCORE, bench::WM_BENCH_STATUS, bench::WM_BENCH_DONE}) {
      map.push_back(OnMessageEntry(id, [this](const WindowMessage& m) {
        const auto* bench = std::any_cast<bench::BenchMessage>(&m.payload);
        ASSERT_NE(bench, nullptr);
        // An absent optional becomes a dash while an empty string stays empty, so the two can be
        // told apart: status "" with a mode gives "2::<All 0xFF, 1Fill>", where 2 is the id's
        // offset from WM_USER.
        received.push_back(std::to_string(m.id - bench::WM_USER) + ":" +
                           bench->status.value_or("-") + ":" + bench->mode.value_or("-"));
      }));
    }
    return map;
  }
};

class MainBenchWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDHtmlDialogEx::SetWindowFactory(&factory);
    // The factory has to be set before this call, because the window that Last() returns is made
    // here.
    ASSERT_TRUE(dialog.InitModal());
    window = factory.Last();
  }
  // The factory is a member of the fixture, so the class must let go of its pointer before the
  // fixture is destroyed.
  void TearDown() override { CDHtmlDialogEx::SetWindowFactory(nullptr); }

  FakeHtmlWindowFactory factory;
  RecordingDialog dialog;
  FakeHtmlWindow* window = nullptr;
  // Declared after the dialog it refers to, so it is built later and destroyed earlier.
  MainBenchWindow bench{dialog};
};

TEST_F(MainBenchWindowTest, WorkerNotificationsArriveInOrderOnTheWindowThread) {
  std::thread worker([this] {
    bench.PostBenchMessage({bench::WM_BENCH_STATUS, std::string("Preparing..."), std::nullopt});
    bench.PostBenchMessage({bench::WM_BENCH_SCORE, std::nullopt, std::nullopt});
    bench.PostBenchMessage(
        {bench::WM_BENCH_STATUS, std::string(""), std::string("<All 0xFF, 1Fill>")});
    bench.PostBenchMessage({bench::WM_BENCH_DONE, std::nullopt, std::nullopt});
  });
  worker.join();
  EXPECT_TRUE(dialog.received.empty());  // nothing runs on the worker's thread
  window->RunPosted();
  EXPECT_EQ(dialog.received, (std::vector<std::string>{"2:Preparing...:-", "1:-:-",
                                                       "2::<All 0xFF, 1Fill>", "3:-:-"}));
}

TEST_F(MainBenchWindowTest, PassTimerIsOneShotAndCallsBackWithTheBenchWindow) {
  // These are static so that a callback without captures can reach them.
  static bench::BenchWindow* firedWindow = nullptr;
  static uint32_t firedId = 0;
  static int fired = 0;
  // Statics keep their values if the test is repeated in the same process.
  fired = 0;
  bench.SetTimer(5963, 6000, [](bench::BenchWindow* w, uint32_t id) {
    firedWindow = w;
    firedId = id;
    ++fired;
  });
  ASSERT_TRUE(window->HasTimer(5963));
  EXPECT_EQ(window->TimerElapse(5963), 6000u);
  EXPECT_TRUE(window->FireTimer(5963));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(firedWindow, &bench);
  EXPECT_EQ(firedId, 5963u);
  EXPECT_FALSE(window->FireTimer(5963));  // one-shot

  bench.SetTimer(5963, 10, [](bench::BenchWindow*, uint32_t) { ++fired; });
  bench.KillTimer(5963);
  EXPECT_FALSE(window->HasTimer(5963));
  EXPECT_EQ(fired, 1);
}

TEST_F(MainBenchWindowTest, WorkerFailureIsShownInTheWindowsMessageBox) {
  std::thread worker([this] { bench.ShowMessageBox("Writing the test file failed.", "vqx"); });
  worker.join();
  const auto boxes = window->MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Writing the test file failed.");
  EXPECT_EQ(boxes[0].caption, "vqx");
  EXPECT_FALSE(boxes[0].fromWindowThread);
}

}  // namespace
}  // namespace vqx::ui
