// File > Save Image and Ctrl+Shift+S: the chooser's proposal, the picture
// written whole, and every failure said with nothing left behind.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/fault_fs.h"
#include "support/main_window_fixture.h"

namespace vqx::ui {
namespace {

namespace fs = std::filesystem;

// Names come back in whatever order the file system gives, so a caller expecting more than one
// must sort them. Hidden entries such as .config are included.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Binary mode and a stream copy keep NUL bytes and line ends as they are. A file that cannot be
// opened gives an empty string.
std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Points HOME and XDG_CONFIG_HOME at a folder inside the test's temporary one, so the search for
// the pictures folder never touches the real user's settings.
class SaveImageTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    const char* home = std::getenv("HOME");
    // The value is copied because setenv below may invalidate the pointer from getenv. An empty
    // optional means the variable was unset, which TearDown restores with unsetenv rather than
    // with an empty value.
    if (home != nullptr) savedHome_ = home;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr) savedConfig_ = config;
    home_ = dir / "home";
    fs::create_directories(home_ / ".config");
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
  }
  void TearDown() override {
    if (savedHome_) setenv("HOME", savedHome_->c_str(), 1); else unsetenv("HOME");
    if (savedConfig_) setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    MainWindowTest::TearDown();
  }

  // Ctrl+Shift+S, the user's answer `path`, and the snapshot of the fake.
  void SaveTo(test::FakeHtmlWindow& w, const std::string& path) {
    // A failed assertion here returns from this helper only; the calling test carries on.
    ASSERT_TRUE(w.PressKey({'S', true, false, true}));
    ASSERT_TRUE(w.AnswerSaveChooser(path));
  }

  fs::path home_;
  std::optional<std::string> savedHome_, savedConfig_;
};

TEST_F(SaveImageTest, TheChooserProposesATimedNameInThePicturesFolder) {
  fs::create_directories(home_ / "Pictures");
  // The entry uses $HOME literally, so the folder checked below also shows that the variable is
  // expanded. The temporary stream closes at the end of the statement, before the window reads the
  // file.
  std::ofstream(home_ / ".config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.ChooseMenuCommand(ID_FILE_SAVE_IMAGE);
  ASSERT_EQ(w.saveChoosers.size(), 1u);
  const platform::SaveFileRequest& asked = w.saveChoosers[0];
  EXPECT_EQ(asked.folder, (home_ / "Pictures").string());
  // Only the shape is checked, since the digits change with the clock: eight digits beginning with
  // 20, a hyphen, then six digits. regex_match must cover the whole name, so nothing may come
  // before or after.
  EXPECT_TRUE(std::regex_match(asked.proposedName,
                               std::regex(R"(VeskQuarrimX-20\d{6}-\d{6}\.png)")))
      << asked.proposedName;
  EXPECT_EQ(asked.filterPattern, "*.png");
  EXPECT_EQ(asked.filterName, "PNG image");
  EXPECT_EQ(asked.title, "Save the result as a picture");

  // A second request while the chooser is open asks nothing more.
  w.PressKey({'s', true, false, true});
  EXPECT_EQ(w.saveChoosers.size(), 1u);
  // Cancelled: no picture is taken.
  ASSERT_TRUE(w.AnswerSaveChooser(std::nullopt));
  // The snapshot is taken only after a path has been chosen, so cancelling costs none.
  EXPECT_EQ(w.snapshots, 0);
  EXPECT_EQ(Entries(home_ / "Pictures"), std::vector<std::string>{});
  EXPECT_TRUE(w.MessageBoxes().empty());
}

TEST_F(SaveImageTest, WithoutAPicturesFolderTheChooserOpensInHome) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.ChooseMenuCommand(ID_FILE_SAVE_IMAGE);
  ASSERT_EQ(w.saveChoosers.size(), 1u);
  EXPECT_EQ(w.saveChoosers[0].folder, home_.string());
}

TEST_F(SaveImageTest, ThePictureIsTheSnapshotWrittenWholeReplacingAnOldFile) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  const fs::path target = home_ / "result.png";
  std::ofstream(target) << "an older and longer picture than the new one";
  // The explicit length 8 fixes the size of the PNG signature, and the 3000 NUL bytes would cut
  // the file short if the data were ever handled as a C string. The whole picture is 8 + 3000 + 3
  // = 3011 bytes.
  w.snapshot.png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, '\0') + "end";
  SaveTo(w, target.string());
  EXPECT_EQ(w.snapshots, 1);
  EXPECT_EQ(Contents(target), w.snapshot.png);
  EXPECT_TRUE(w.MessageBoxes().empty());
  const std::vector<std::string> expected{".config", "result.png"};
  std::vector<std::string> names = Entries(home_);
  // Directory order is unspecified, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected) << "no temporary file stays";
}

TEST_F(SaveImageTest, ASnapshotThatFailsIsSaidAndWritesNothing) {
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  // The status carries the errno, and its system text becomes the second line of the message box.
  w.snapshot = {platform::Status::FromErrno(ENOMEM), "", {}};
  SaveTo(w, (home_ / "x.png").string());
  ASSERT_EQ(w.MessageBoxes().size(), 1u);
  EXPECT_EQ(w.MessageBoxes()[0].text,
            "The window could not be captured for the picture.\nCannot allocate memory");
  EXPECT_FALSE(fs::exists(home_ / "x.png"));
}

// A folder where the picture cannot go: read-only (a read-only tmpfs for
// root, who may write into any folder), or full (a tiny tmpfs for root, the
// fault file system's full disk otherwise).
enum class Fault { kReadOnly, kFullTmpfs, kFullFaultFs };

// The fixture brings the redirected home folder, and WithParamInterface adds GetParam to it.
class SaveImageFailureTest : public SaveImageTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(SaveImageFailureTest, IsSaidWithItsReasonAndLeavesNoFile) {
  const fs::path folder = dir / "target";
  fs::create_directories(folder);
  // Filled only in the fault file system case, and declared out here so that the mount lasts until
  // the end of the test.
  std::optional<vqx::testing::FaultFs> faultFs;
  bool mounted = false;
  std::string reason;
  fs::path writeIn = folder;
  switch (GetParam()) {
    case Fault::kReadOnly:
      // Root ignores permission bits, so it needs a read-only mount and gets a different error
      // from the one an ordinary user sees.
      reason = geteuid() == 0 ? "Read-only file system" : "Permission denied";
      if (geteuid() == 0) {
        if (mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) {
          GTEST_SKIP() << "cannot mount a tmpfs here";
        }
        mounted = true;
      } else {
        // Read and execute stay on so that the folder can still be listed at the end; without
        // write, no file can be created in it.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
      }
      break;
    case Fault::kFullTmpfs:
      if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
      if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
      }
      mounted = true;
      reason = "No space left on device";
      break;
    case Fault::kFullFaultFs:
      faultFs.emplace();
      VQX_REQUIRE_FAULT_FS(*faultFs);
      ASSERT_TRUE(faultFs->Command("enospc 4096"));
      writeIn = faultFs->Mount();
      reason = "No space left on device";
      break;
  }
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  // 256 KiB is sixteen times the 16 KiB tmpfs, so the write has to run out of space there.
  w.snapshot.png = std::string(256 * 1024, 'p');
  const std::string target = (writeIn / "result.png").string();
  SaveTo(w, target);

  ASSERT_EQ(w.MessageBoxes().size(), 1u);
  EXPECT_EQ(w.MessageBoxes()[0].text,
            "The picture could not be saved.\n" + reason + ": " + target);
  EXPECT_EQ(w.MessageBoxes()[0].caption, "vqx");
  EXPECT_EQ(Entries(writeIn), std::vector<std::string>{}) << "nothing is left behind";
  // Unmounting comes first: it uncovers the original folder, while changing permissions on a
  // mounted read-only tmpfs would fail. MNT_DETACH lets the unmount go ahead even if something
  // still uses it.
  if (mounted) umount2(folder.c_str(), MNT_DETACH);
  // Gives the owner write access again, so the temporary folder can be cleaned up.
  fs::permissions(folder, fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveImageFailureTest,
                         ::testing::Values(Fault::kReadOnly, Fault::kFullTmpfs,
                                           Fault::kFullFaultFs),
                         [](const ::testing::TestParamInfo<Fault>& param) {
                           // Parameter names may hold only letters, digits and underscores. Every
                           // branch builds a std::string because the lambda's return type is
                           // deduced and must be the same in each.
                           switch (param.param) {
                             case Fault::kReadOnly: return std::string("ReadOnlyFolder");
                             case Fault::kFullTmpfs: return std::string("FullTmpfs");
                             default: return std::string("FullFaultFs");
                           }
                         });

TEST_F(SaveImageTest, TheMenuItemTakesTheLanguagesText) {
  std::ofstream(paths.langFolder + "German.lang")
      << "[Language]\nLANGUAGE=Deutsch\nLOCALE_ID=0x0407\n[Menu]\nFILE_SAVE_IMAGE=Bild &speichern...\n";
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  dlg.ApplyLanguage("German");
  ASSERT_TRUE(w.menuBar.has_value());
  // The item is looked up by its command, which does not change with the language, and the
  // ampersand marking the access key must survive.
  EXPECT_EQ(w.menuBar->FindCommand(ID_FILE_SAVE_IMAGE)->text, "Bild &speichern...");
}

}  // namespace
}  // namespace vqx::ui
