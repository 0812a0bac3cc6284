/*
 * Checks where the settings file is placed and how its values are read and written. The path tests
 * mostly pass plain strings to the choosing functions and need no files. The file tests share a
 * fixture that gives each test a fresh folder under /tmp with the name of an ini file that does
 * not exist yet, so a test that needs content writes it first. Two of them also depend on folder
 * permissions or on counting what is left in the folder.
 */
#include "sysinfo/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/config_dir.h"

namespace vqx::sysinfo {
namespace {

namespace fs = std::filesystem;

// Reads the raw text without the settings reader, so a test can see what was really written. A
// file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the chosen name into it in place of the X characters.
    char name[] = "/tmp/vqx-settings-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    ini = (dir / "vqx.ini").string();
  }
  void TearDown() override {
    // The read-only test takes away the write permission, and without it the folder's entries
    // could not be deleted.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }
  // Replaces any earlier content. The stream is a temporary and closes at the end of the
  // statement, so the text is in the file before the next read.
  void WriteFile(const std::string& text) { std::ofstream(ini) << text; }

  fs::path dir;
  std::string ini;
};

// Only the last point of the file name starts the extension: "vqx.tar.run" becomes "vqx.tar.ini".
// An empty path stays empty and does not turn into ".ini".
TEST(SettingsPath, ExtensionOfTheFileNameIsReplacedOrAppended) {
  struct Case {
    const char* exe;
    const char* ini;
  };
  const Case cases[] = {
      {"/opt/tools/bench.exe", "/opt/tools/bench.ini"},
      {"/opt/tools/vqx", "/opt/tools/vqx.ini"},
      // A point in a folder name never counts (the file name has none).
      {"/opt/x.y/app", "/opt/x.y/app.ini"},
      {"/opt/Tools.old/bench", "/opt/Tools.old/bench.ini"},
      {"/opt/x.y/app.bin", "/opt/x.y/app.ini"},
      {"/opt/vqx.tar.run", "/opt/vqx.tar.ini"},
      // A hidden file's leading point is no extension.
      {"/home/u/.vqx", "/home/u/.vqx.ini"},
      // The settings file is never the executable itself.
      {"/opt/odd.ini", "/opt/odd.ini.ini"},
      {"vqx", "vqx.ini"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsFileBeside(c.exe), c.ini) << c.exe;
}

TEST(SettingsPath, UnwritableProgramFolderUsesTheUserConfigFolder) {
  // The flag says whether the program's folder is writable. If so, the config folder is not used
  // even though one is given.
  EXPECT_EQ(ChooseSettingsPath("/usr/bin/vqx", true, "/home/u/.config"), "/usr/bin/vqx.ini");
  EXPECT_EQ(ChooseSettingsPath("/usr/bin/vqx", false, "/home/u/.config"),
            "/home/u/.config/veskquarrim/vqx.ini");
  // A closing slash on the config folder is not doubled, and the extension of the program's name
  // is replaced here as well.
  EXPECT_EQ(ChooseSettingsPath("/opt/x.y/vqx.bin", false, "/cfg/"), "/cfg/veskquarrim/vqx.ini");
  // Nowhere better to go: the file stays beside the program and writes fail quietly.
  EXPECT_EQ(ChooseSettingsPath("/usr/bin/vqx", false, ""), "/usr/bin/vqx.ini");
}

TEST(SettingsPath, ConfigHomeFollowsXdgThenHome) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  // The values are copied because the pointers from getenv may no longer be valid once the
  // environment is changed.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const std::string savedHome = oldHome ? oldHome : "";
  setenv("HOME", "/home/tester", 1);
  setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
  EXPECT_EQ(platform::UserConfigHome(), "/xdg/config");
  setenv("XDG_CONFIG_HOME", "relative/config", 1);  // relative paths are ignored
  EXPECT_EQ(platform::UserConfigHome(), "/home/tester/.config");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(platform::UserConfigHome(), "/home/tester/.config");
  // Needs no else branch, since the variable has already been unset above. HOME still holds the
  // test's value and has to be put back or removed.
  if (oldXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  if (oldHome)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
}

TEST(SettingsPath, ThisProcessKeepsItsSettingsBesideItsWritableFolder) {
  // The test binary's folder is the build tree, which is writable.
  const std::string path = SystemSettingsPath();
  ASSERT_FALSE(path.empty());
  // The name comes from the running executable, so renaming the test binary changes the name
  // expected here.
  EXPECT_EQ(fs::path(path).filename(), "sysinfo_tests.ini");
}

TEST_F(SettingsFileTest, MissingFileGivesEveryDefault) {
  EXPECT_EQ(ReadSettingInt(ini, KEY_ZOOM_TYPE, 0), 0);
  EXPECT_EQ(ReadSettingInt(ini, KEY_TEST_DATA, 0), 0);
  EXPECT_EQ(ReadSettingString(ini, KEY_THEME, "default"), "default");
  EXPECT_EQ(ReadSettingString(ini, KEY_LANGUAGE, ""), "");
  EXPECT_FALSE(fs::exists(ini));  // reading never creates the file
}

TEST_F(SettingsFileTest, ValuesAreReadFromSectionSettingWithoutRegardToCase) {
  // The first ZoomType sits in another section and must not be picked up, although it comes first.
  // Section and key names differ in case from the ones asked for.
  WriteFile(
      "[Other]\nZoomType=400\n"
      "[setting]\nzoomtype=125\nTESTDATA=2\ntheme=classic\nLanguage=\n");
  EXPECT_EQ(ReadSettingInt(ini, KEY_ZOOM_TYPE, 0), 125);
  EXPECT_EQ(ReadSettingInt(ini, KEY_TEST_DATA, 0), 2);
  EXPECT_EQ(ReadSettingString(ini, KEY_THEME, "default"), "classic");
  // An empty value stays empty: the default does not replace it.
  EXPECT_EQ(ReadSettingString(ini, KEY_LANGUAGE, "English"), "");
}

TEST_F(SettingsFileTest, NumbersThatDoNotParseReadAsZero) {
  // Reading stops at the first character that does not belong to the number, so "12px" gives 12,
  // and text without leading digits gives 0.
  const struct {
    const char* value;
    int32_t number;
  } cases[] = {{"175", 175}, {"-5", -5}, {"abc", 0}, {"12px", 12}, {"", 0}};
  for (const auto& c : cases) {
    WriteFile(std::string("[Setting]\nZoomType=") + c.value + "\n");
    EXPECT_EQ(ReadSettingInt(ini, KEY_ZOOM_TYPE, 0), c.number) << c.value;
  }
}

// Text that is too long is shortened, not refused or replaced by the default: of 300 characters
// the first 255 remain.
TEST_F(SettingsFileTest, LongTextIsCutTo255Characters) {
  const std::string longName(300, 't');
  WriteFile("[Setting]\nTheme=" + longName + "\n");
  EXPECT_EQ(ReadSettingString(ini, KEY_THEME, "default"), std::string(255, 't'));
}

TEST_F(SettingsFileTest, WritesCreateTheFileAndKeepOtherKeys) {
  ASSERT_TRUE(WriteSetting(ini, KEY_THEME, "classic"));
  ASSERT_TRUE(WriteSetting(ini, KEY_TEST_DATA, "2"));
  // Writing a key again must replace its value. The search for "classic" below shows that the old
  // line is gone and not merely hidden by a newer one.
  ASSERT_TRUE(WriteSetting(ini, KEY_THEME, "default"));
  EXPECT_EQ(ReadSettingString(ini, KEY_THEME, ""), "default");
  EXPECT_EQ(ReadSettingInt(ini, KEY_TEST_DATA, 0), 2);
  const std::string text = ReadAll(ini);
  EXPECT_NE(text.find("[Setting]"), std::string::npos);
  EXPECT_EQ(text.find("classic"), std::string::npos);
  // Only the settings file is left in the folder: no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Runs `body` with the effective user "nobody", so that folder permissions
// apply even when the tests run as root.
template <typename Body>
void AsUnprivilegedUser(Body body) {
  // Only the effective user changes, so a process started as root can switch back afterwards. Any
  // other user runs the body as it is. The body has to return normally, because the switch back
  // comes after it.
  const uid_t saved = geteuid();
  if (saved == 0) {
    ASSERT_EQ(seteuid(65534), 0);
  }
  body();
  if (saved == 0) {
    ASSERT_EQ(seteuid(0), 0);
  }
}

TEST_F(SettingsFileTest, ReadOnlyFolderKeepsTheOldFileAndLeavesNothingBehind) {
  WriteFile("[Setting]\nTheme=classic\n");
  // mkdtemp makes a folder that only its owner can enter. It is opened to others first, so that
  // the unprivileged user can still read the file.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read);
  // Taking away write permission on the folder prevents new files and renames inside it, while the
  // file itself stays writable for its owner.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  AsUnprivilegedUser([&] {
    EXPECT_FALSE(platform::IsWritableDir(dir.string()));
    EXPECT_FALSE(WriteSetting(ini, KEY_THEME, "default"));
    EXPECT_EQ(ReadSettingString(ini, KEY_THEME, ""), "classic");
  });
  // Compared as raw text, so a partly written or reformatted file would be noticed too.
  EXPECT_EQ(ReadAll(ini), "[Setting]\nTheme=classic\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(SettingsFileTest, WritableFolderIsReportedWritable) {
  EXPECT_TRUE(platform::IsWritableDir(dir.string()));
  EXPECT_FALSE(platform::IsWritableDir((dir / "missing").string()));
  EXPECT_FALSE(platform::IsWritableDir(ini + "-not-a-folder"));
}

TEST_F(SettingsFileTest, ConfigFolderIsCreatedWithItsParents) {
  // None of the three levels exists yet, so the call has to create the parents as well.
  const fs::path nested = dir / "home" / ".config" / SETTINGS_CONFIG_FOLDER;
  EXPECT_TRUE(platform::MakeDirectories(nested.string()));
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_TRUE(platform::MakeDirectories(nested.string()));  // already there
  // A regular file cannot be the parent of a folder, which makes the creation below fail.
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(platform::MakeDirectories((dir / "file" / "sub").string()));
}

}  // namespace
}  // namespace vqx::sysinfo
