/*
 * Fixes what the choice of a language depends on before a test opens its window. SetUp lets the
 * base prepare its folders, then sets the locale, installs the fixture's own version source and
 * writes an English file. A test adds its files with Lang and Setting and builds the dialog after
 * that, because both are read while the window opens. The locale variable and the version source
 * belong to the whole process, so TearDown puts them back before the base is torn down.
 */
#pragma once
// The main window with language files of the test's own in its language
// folder, the user's locale from LC_ALL, and a browser version of the test's
// choosing.

#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

#include "support/main_window_fixture.h"
#include "sysinfo/settings.h"
#include "sysinfo/version.h"

namespace vqx::ui {

class FixedBrowserVersion : public sysinfo::VersionSource {
 public:
  std::string FileVersionText(const std::string&) override { return {}; }
  std::optional<std::string> BrowserVersionText() override { return version; }
  // Can be changed by a test, but a version that was already asked for is remembered:
  // ResetBrowserVersion has to follow the change.
  std::string version = "8.0";
};

class LanguageWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    const char* saved = getenv("LC_ALL");
    // Copied, because setenv may invalidate the pointer from getenv. The optional keeps an unset
    // variable apart from an empty one, which TearDown restores differently.
    savedLcAll = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("LC_ALL", "en_US.UTF-8", 1);
    // Only a pointer to a member is handed over, so TearDown must take it back before the fixture
    // is destroyed.
    sysinfo::SetVersionSource(&browser);
    sysinfo::testing::ResetBrowserVersion();
    Lang("English",
         "[Language]\nLANGUAGE=English\nLOCALE_ID=0x0409, 0x0809\n"
         "[Menu]\nFILE=&File\nEDIT=&Edit\nTHEME=&Theme\nHELP=&Help\n"
         "LANGUAGE=&Language\nFILE_EXIT=E&xit\nEDIT_COPY=&Copy\n"
         "HELP_ABOUT=&About\nTEST_DATA=Test &Data\nDEFAULT_RANDOM=&Random\n"
         "ZOOM=&Zoom\nAUTO=&Auto\n"
         "[Message]\nSTOP_BENCHMARK=Stop first.\nDISK_CAPACITY_ERROR=No room.\n"
         "DISK_CREATE_FILE_ERROR=Cannot create.\nDISK_WRITE_ERROR=Write failed.\n"
         "DISK_READ_ERROR=Read failed.\n"
         "[Title]\nTEST_DRIVE=Drive\nTEST_SIZE=Size\nTEST_NUMBER=Passes\n");
  }
  void TearDown() override {
    sysinfo::SetVersionSource(nullptr);
    sysinfo::testing::ResetBrowserVersion();
    if (savedLcAll) {
      setenv("LC_ALL", savedLcAll->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
    MainWindowTest::TearDown();
  }

  // Binary, so that bytes such as those of a UTF-16 file arrive unchanged. An existing file of the
  // same name is replaced.
  void Lang(const std::string& stem, const std::string& text) const {
    std::ofstream(paths.langFolder + stem + ".lang", std::ios::binary) << text;
  }
  // Replaces the whole settings file; keys stored earlier are gone.
  void Setting(const std::string& text) const { std::ofstream(paths.settingsPath) << text; }
  std::string StoredLanguage() const {
    return sysinfo::ReadSettingString(paths.settingsPath, sysinfo::KEY_LANGUAGE, "<none>");
  }
  // The text of the entry as the menu bar shows it.
  static std::string CommandText(const test::FakeHtmlWindow& w, uint32_t command) {
    const platform::MenuItem* item = w.menuBar ? w.menuBar->FindCommand(command) : nullptr;
    return item ? item->text : "<missing>";
  }
  static bool Checked(const test::FakeHtmlWindow& w, uint32_t command) {
    const platform::MenuItem* item = w.menuBar ? w.menuBar->FindCommand(command) : nullptr;
    return item != nullptr && item->checked;
  }
  // The position counts within the language popup. Null when there is no bar, no such popup or no
  // submenu at that place; otherwise the pointer leads into the window's own menu bar.
  static const platform::Menu* LanguageSubmenu(const test::FakeHtmlWindow& w, int pos) {
    const platform::Menu* languages = w.menuBar ? w.menuBar->SubMenuAt(kLanguageMenuPos) : nullptr;
    return languages ? languages->SubMenuAt(pos) : nullptr;
  }

  FixedBrowserVersion browser;
  std::optional<std::string> savedLcAll;
};

}  // namespace vqx::ui
