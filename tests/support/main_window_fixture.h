#pragma once
// A main window over the fake HTML window, with the main page laid out, a
// settings file in a fresh folder, a fake drive table, a recording document
// opener, runs on an in-memory file system and, unless a test says otherwise,
// a worker starter that only notes what it was asked to start (FinishRun
// then runs it to its end).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/engine.h"
#include "support/fake_clock.h"
#include "support/fake_drive_devices.h"
#include "support/fake_file_service.h"
#include "support/fake_history_store.h"
#include "support/fake_html_window.h"
#include "support/temp_app_paths.h"
#include "ui/quarrim_dlg.h"
#include "ui/quarrim_dlg_app.h"
#include "ui/run_services.h"

namespace vqx::ui {

class MainWindowTest : public ::testing::Test {
 protected:
  static constexpr uint64_t GB = 1ull << 30;

  void SetUp() override {
    ASSERT_FALSE(dir.empty()) << "no temporary folder";
    SetApplicationPaths(&paths);
    CDHtmlDialogEx::SetWindowFactory(&factory);
    testing::ResetPageInitialized();

    drives = {MakeDrive('C', platform::DriveType::Fixed, "/"),
              MakeDrive('D', platform::DriveType::Removable, "/media/ann/stick")};
    space["/"] = {500'000'000'000, 300'000'000'000, 290'000'000'000};
    space["/media/ann/stick"] = {2'013'265'920, 2'013'265'920 - 20'971'520, 1'900'000'000};
    SetDriveSources([this] { return drives; },
                    [this](const std::string& path) -> std::optional<platform::DiskSpace> {
                      auto it = space.find(path);
                      if (it == space.end()) return std::nullopt;
                      return it->second;
                    });
    SetDocumentOpener([this](const std::string& path) {
      opened.push_back(path);
      return true;
    });
    SetWorkerStarter([this](std::function<void()> work) {
      starts.push_back({std::move(work)});
      return startResult;
    });
    files.folders = {"/"};
    bench::RunServices services;
    services.files = &files;
    services.clock = &clock;
    services.devices = &devices;
    SetRunServices(services);
    // Runs are looked up in a history of the test's, never the user's.
    SetHistoryOpener(history.Opener());
  }

  // The run the last click started, stopped and executed to its end on this
  // thread, and what it posted handled: the window is idle again.
  void FinishRun(CQuarrimDlg& dlg, test::FakeHtmlWindow& w) {
    ASSERT_FALSE(starts.empty());
    ASSERT_NE(dlg.CurrentRun(), nullptr);
    dlg.CurrentRun()->RequestStop();
    starts.back().work();
    EXPECT_FALSE(dlg.RunExists());
    w.RunPosted();
  }

  void TearDown() override {
    SetWorkerStarter(nullptr);
    SetDriveSources(nullptr, nullptr);
    SetDocumentOpener(nullptr);
    SetRunServices({});
    SetHistoryOpener(nullptr);
    CDHtmlDialogEx::SetWindowFactory(nullptr);
    SetApplicationPaths(nullptr);
    testing::ResetPageInitialized();
  }

  static platform::Drive MakeDrive(char letter, platform::DriveType type, std::string location) {
    platform::Drive drive;
    drive.letter = letter;
    drive.type = type;
    drive.mountPoint = location;
    drive.testLocation = std::move(location);
    return drive;
  }

  static void LayOutMainPage(test::FakeHtmlWindow& w) {
    w.AddSelect("TestDrive", {"C"}, 0);
    w.AddSelect("TestNumber", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 2);
    w.AddSelect("TestSize", {"50", "100", "200", "300", "500", "1000", "2000"}, 5);
    w.AddInput("Comment", "");
    w.AddElement("Message");
    for (const char* id : {"All", "Sequential", "Random512KB", "Random4KB", "Random4KB32QD"}) {
      w.AddElement(id);
    }
    for (const char* id : bench::SCORE_NAMES) w.AddElement(id);
  }

  // The window with its page loaded.
  test::FakeHtmlWindow& OpenLoaded(CQuarrimDlg& dlg) {
    EXPECT_TRUE(dlg.InitModal());
    test::FakeHtmlWindow& w = *factory.Last();
    LayOutMainPage(w);
    w.CompleteDocument();
    return w;
  }

  // Whether the five top-level menu entries are all enabled (or all greyed).
  static bool MenuBarEnabled(const test::FakeHtmlWindow& w, bool enabled) {
    if (!w.menuBar) return false;
    for (int pos = 0; pos < 5; ++pos) {
      const platform::MenuItem* item = w.menuBar->ItemAt(pos);
      if (item == nullptr || item->enabled != enabled) return false;
    }
    return true;
  }

  struct Start {
    std::function<void()> work;  // the run's Execute
  };

  test::TempAppPaths temp{"vqx-main-window"};
  std::filesystem::path& dir = temp.dir;
  ApplicationPaths& paths = temp.paths;
  test::FakeHtmlWindowFactory factory;
  std::vector<platform::Drive> drives;
  std::map<std::string, platform::DiskSpace> space;
  std::vector<std::string> opened;
  std::vector<Start> starts;
  vqx::testing::FakeFileService files;
  vqx::testing::FakeClock clock;
  vqx::testing::FakeDriveDevices devices;  // none known unless a test sets one
  test::FakeHistoryStore history;
  char fakeThread = 0;
  platform::WorkerThread* startResult = reinterpret_cast<platform::WorkerThread*>(&fakeThread);
};

}  // namespace vqx::ui
