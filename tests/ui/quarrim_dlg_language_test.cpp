// Applying a language to the main window, and the language commands.

#include <gtest/gtest.h>

#include <algorithm>

#include "language_window_fixture.h"
#include "ui/details_dlg.h"

namespace vqx::ui {
namespace {

using ApplyLanguageTest = LanguageWindowTest;

// AUTO, DISK_WRITE_ERROR, STOP_BENCHMARK and TEST_NUMBER are absent, and the tests use these gaps
// to see the English file stand in. The literals are split after \x9F because a following "e"
// would be read as another hex digit.
constexpr const char* GERMAN =
    "[Language]\nLANGUAGE=Deutsch\nLOCALE_ID=0x0407\n"
    "[Menu]\nFILE=&Datei\nEDIT=&Bearbeiten\nTHEME=&Thema\nHELP=&Hilfe\nLANGUAGE=Sprache\n"
    "FILE_EXIT=&Beenden\nEDIT_COPY=&Kopieren\nHELP_ABOUT=\xC3\x9C&ber\nTEST_DATA=&Testdaten\n"
    "DEFAULT_RANDOM=&Zufall\nZOOM=&Vergr\xC3\xB6\xC3\x9F"
    "erung\n"
    "[Message]\nDISK_READ_ERROR=Lesen fehlgeschlagen.\n"
    "[Title]\nTEST_DRIVE=Laufwerk\nTEST_SIZE=Gr\xC3\xB6\xC3\x9F"
    "e\n";

// The reference points into the window's menu bar and is good only until that entry changes. The
// bar and the position must exist, as neither is checked.
const std::string& BarText(const test::FakeHtmlWindow& w, int pos) {
  return w.menuBar->ItemAt(pos)->text;
}

// Both files are written before the dialog is built, so the language is applied while the window
// opens and no command is needed.
TEST_F(ApplyLanguageTest, PuttingALanguageIntoMenusMessagesAndTooltips) {
  Lang("German", GERMAN);
  Setting("[Setting]\nLanguage=German\n");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  ASSERT_TRUE(w.menuBar);
  EXPECT_EQ(BarText(w, 0), "&Datei");
  EXPECT_EQ(BarText(w, 1), "&Bearbeiten");
  EXPECT_EQ(BarText(w, 2), "&Thema");
  EXPECT_EQ(BarText(w, 3), "&Hilfe");
  // The file says only "Sprache"; the English word is added behind it and carries the mnemonic.
  EXPECT_EQ(BarText(w, 4), "Sprache(&Language)");
  EXPECT_EQ(CommandText(w, ID_FILE_EXIT), "&Beenden");
  EXPECT_EQ(CommandText(w, ID_EDIT_COPY), "&Kopieren");
  EXPECT_EQ(CommandText(w, ID_HELP), "&Hilfe");  // the same text as the Help popup
  EXPECT_EQ(CommandText(w, ID_HELP_ABOUT), "\xC3\x9C&ber");
  EXPECT_EQ(w.menuBar->SubMenuAt(0)->ItemAt(0)->text, "&Testdaten");
  EXPECT_EQ(CommandText(w, ID_TEST_MODE_DEFAULT), "&Zufall");
  EXPECT_EQ(w.menuBar->SubMenuAt(2)->ItemAt(0)->text,
            "&Vergr\xC3\xB6\xC3\x9F"
            "erung");
  EXPECT_EQ(CommandText(w, ID_ZOOM_AUTO), "&Auto");  // missing in German: English
  // Items that keep the resource's texts in every language.
  EXPECT_EQ(CommandText(w, ID_TEST_MODE_ALL00), "All 0x00 (0 Fill)");
  EXPECT_EQ(CommandText(w, ID_ZOOM_125), "125%");
  EXPECT_EQ(w.menuBar->SubMenuAt(4)->ItemAt(0)->text, "A-N");

  EXPECT_EQ(dlg.runTexts.diskReadError, "Lesen fehlgeschlagen.");
  // German has no text for this message, so the one from the English file is used. The fallback
  // works key by key, not for the file as a whole.
  EXPECT_EQ(dlg.runTexts.diskWriteError, "Write failed.");
  EXPECT_EQ(dlg.msgStopBenchmark, "Stop first.");
  EXPECT_EQ(w.Element("TestDrive")->title, "Laufwerk");
  EXPECT_EQ(w.Element("TestSize")->title,
            "Gr\xC3\xB6\xC3\x9F"
            "e");
  EXPECT_EQ(w.Element("TestNumber")->title, "Passes");
  EXPECT_EQ(StoredLanguage(), "German");

  dlg.FillDriveSelect("TestDrive");  // the list built anew
  // Building the list anew replaces the element and its tooltip with it, so the tooltip has to be
  // set again each time.
  EXPECT_EQ(w.Element("TestDrive")->title, "Laufwerk");
}

// The texts of the program's later parts: the chosen file's where it has
// them, the program's English where neither file has (the test's English file
// has none of them), and a change of language reaches them at once.
TEST_F(ApplyLanguageTest, LaterTextsFollowTheLanguageWithTheProgramsEnglishBehind) {
  // GERMAN already contains sections of these names, and the keys added here are found in the
  // repeated ones. The split before "ber" keeps its "b" from being read as part of the hex escape.
  Lang("German", std::string(GERMAN) +
                     "[Menu]\nIO_CACHED=E/A \xC3\xBC" "ber den &Cache\nIO_DIRECT=&Direkte E/A\n"
                     "[Message]\nLEFTOVER_REMOVED=Alter Testordner entfernt: %1\n"
                     "[Title]\nDRIVE_SHARE=Anteil des Laufwerks: %1 %\n"
                     "MOSTLY_FROM_MEMORY=%1 (aus dem Speicher)\n"
                     "[Main]\nREAD=Lesen\nCOMMENT=Kommentar\nDIRECT_MODE=<Direkte E/A>\n"
                     "[Details]\nTEST_SEQ=Sequenziell 1 MiB\n");
  Setting("[Setting]\nLanguage=German\nIoMode=1\n");
  CQuarrimDlg dlg;
  // The window is opened step by step instead of with OpenLoaded, because the two column heads
  // must be in the page before the document is completed.
  ASSERT_TRUE(dlg.InitModal());
  test::FakeHtmlWindow& w = *factory.Last();
  LayOutMainPage(w);
  w.AddElement("ReadHead");
  w.AddElement("WriteHead");
  w.CompleteDocument();

  EXPECT_EQ(CommandText(w, ID_IO_MODE_CACHED), "E/A \xC3\xBC" "ber den &Cache");
  EXPECT_EQ(CommandText(w, ID_IO_MODE_DIRECT), "&Direkte E/A");
  EXPECT_TRUE(Checked(w, ID_IO_MODE_DIRECT));  // the new text did not take the mark
  EXPECT_EQ(CommandText(w, ID_EDIT_DETAILS), "&Details");
  EXPECT_EQ(w.title, "VeskQuarrimX 3.0 <Direkte E/A>");
  EXPECT_EQ(w.Element("ReadHead")->innerHtml, "Lesen <span class=\"unit\">MB/s</span>");
  // The file translates READ but not WRITE, so the two heads show one text of each language.
  EXPECT_EQ(w.Element("WriteHead")->innerHtml, "Write <span class=\"unit\">MB/s</span>");
  // The placeholder is looked for among the recorded writes to the page, where the element, the
  // property and the text must all match.
  EXPECT_NE(std::find(w.ops.begin(), w.ops.end(),
                      test::ElementOp{"Comment", "placeholder", "Kommentar", true}),
            w.ops.end());
  EXPECT_EQ(dlg.runTexts.leftoverRemoved, "Alter Testordner entfernt: %1");
  EXPECT_EQ(dlg.runTexts.fileNotRemoved, "The test file could not be removed.");
  EXPECT_EQ(dlg.runTexts.directIoError, "This drive does not support direct I/O.");
  const DetailsTexts details = LoadDetailsTexts(dlg);
  EXPECT_EQ(details.tests[1], "Sequenziell 1 MiB");
  // The table of tests falls back entry by entry too: index 1 is translated, index 4 keeps the
  // program's English.
  EXPECT_EQ(details.tests[4], "Random 4KB QD32");

  dlg.score[6] = 3000.0;
  dlg.driveShare[6] = {1000, 12};
  dlg.RefreshScores();
  // Two texts are nested. 12 of 1000 gives 1.2, which fills %1 of DRIVE_SHARE; the finished line
  // then fills %1 of MOSTLY_FROM_MEMORY. The single % behind the number is kept as it is.
  EXPECT_EQ(w.Element("RandomRead4KB32QD")->title,
            "732421.9 IOPS\nAnteil des Laufwerks: 1.2 % (aus dem Speicher)");

  w.ChooseMenuCommand(LANGUAGE_COMMAND_BASE);  // English
  // RefreshScores is not called again here: the change of language itself has to write the
  // tooltips anew.
  EXPECT_EQ(w.Element("RandomRead4KB32QD")->title,
            "732421.9 IOPS\nDrive share: 1.2 % (served mostly from memory)");
  EXPECT_EQ(w.title, "VeskQuarrimX 3.0 <Direct>");
  EXPECT_EQ(CommandText(w, ID_IO_MODE_DIRECT), "Direct &I/O");
  EXPECT_EQ(dlg.runTexts.leftoverRemoved, "Removed a test folder left by an earlier run: %1");
}

// A caption that contains "Language" anywhere is replaced by "&Language" as a whole; any other
// text is kept and gets "(&Language)" behind it. An empty caption leaves only that part.
TEST_F(ApplyLanguageTest, TheLanguagePopupAlwaysCarriesTheEnglishWord) {
  const std::pair<const char*, const char*> cases[] = {
      {"LANGUAGE=Language", "&Language"},    {"LANGUAGE=Languages", "&Language"},
      {"LANGUAGE=My Language", "&Language"}, {"LANGUAGE=Sprache", "Sprache(&Language)"},
      {"LANGUAGE=", "(&Language)"},  // and English lacks it too, below
  };
  // Replaces the fixture's English file, whose LANGUAGE text would otherwise fill in for the empty
  // case.
  Lang("English", "[Language]\nLOCALE_ID=0x0409\n");
  for (const auto& [line, caption] : cases) {
    Lang("Test", std::string("[Menu]\n") + line + "\n");
    Setting("[Setting]\nLanguage=Test\n");
    // Every round opens a new dialog on a rewritten Test.lang, so the page state of the last round
    // has to be cleared first.
    testing::ResetPageInitialized();
    CQuarrimDlg dlg;
    test::FakeHtmlWindow& w = OpenLoaded(dlg);
    EXPECT_EQ(BarText(w, 4), caption) << line;
    // Closes this round's window before its dialog goes out of scope.
    w.PressCloseBox();
  }
}

TEST_F(ApplyLanguageTest, ZoomCaptionBelowBrowserVersion8IsMarkedAndGreyed) {
  // The two versions lie on either side of the limit: 7.0 gets the suffix and is greyed, 8.0 gets
  // neither.
  const struct {
    const char* version;
    const char* caption;
    bool enabled;
  } cases[] = {{"7.0", "&Zoom [IE8-]", false}, {"8.0", "&Zoom", true}};
  for (const auto& c : cases) {
    browser.version = c.version;
    // The version is remembered once it has been read, so without this the second round would
    // still see 7.0.
    sysinfo::testing::ResetBrowserVersion();
    testing::ResetPageInitialized();
    CQuarrimDlg dlg;
    test::FakeHtmlWindow& w = OpenLoaded(dlg);
    const platform::MenuItem* zoom = w.menuBar->SubMenuAt(kThemeMenuPos)->ItemAt(0);
    EXPECT_EQ(zoom->text, c.caption);
    EXPECT_EQ(zoom->enabled, c.enabled);
    // Every application does it again.
    w.ChooseMenuCommand(LANGUAGE_COMMAND_BASE);
    zoom = w.menuBar->SubMenuAt(kThemeMenuPos)->ItemAt(0);
    // The suffix must be there exactly once. Adding it to the caption already shown would give
    // "&Zoom [IE8-] [IE8-]" after the second application.
    EXPECT_EQ(zoom->text, c.caption);
    EXPECT_EQ(zoom->enabled, c.enabled);
    w.PressCloseBox();
  }
}

// Opening the window is enough to store the mode. The value "5" is none of the three modes, so
// random data is marked and "0" replaces it in the file.
TEST_F(ApplyLanguageTest, ReappliesTheTestDataModeAndStoresIt) {
  const struct {
    const char* stored;
    uint32_t marked;
    const char* written;
  } cases[] = {{"5", ID_TEST_MODE_DEFAULT, "0"},
               {"1", ID_TEST_MODE_ALL00, "1"},
               {"2", ID_TEST_MODE_ALLFF, "2"}};
  for (const auto& c : cases) {
    Setting(std::string("[Setting]\nTestData=") + c.stored + "\n");
    testing::ResetPageInitialized();
    CQuarrimDlg dlg;
    test::FakeHtmlWindow& w = OpenLoaded(dlg);
    EXPECT_TRUE(Checked(w, c.marked)) << c.stored;
    // Looks at the whole group, since a second mark left beside the right one would otherwise go
    // unnoticed.
    for (uint32_t other : {ID_TEST_MODE_DEFAULT, ID_TEST_MODE_ALL00, ID_TEST_MODE_ALLFF}) {
      if (other != c.marked) {
        EXPECT_FALSE(Checked(w, other)) << c.stored;
      }
    }
    EXPECT_EQ(sysinfo::ReadSettingString(paths.settingsPath, sysinfo::KEY_TEST_DATA, ""),
              c.written);
    w.PressCloseBox();
  }
}

TEST_F(ApplyLanguageTest, LanguageCommandSwitchesAtOnceMarksAndStores) {
  Lang("German", GERMAN);
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  // Fixes what the command numbers mean below: the base is English, one more is German, two more
  // is past the end.
  ASSERT_EQ(dlg.langNames, (std::vector<std::string>{"English", "German"}));
  EXPECT_EQ(BarText(w, 0), "&File");
  EXPECT_TRUE(Checked(w, LANGUAGE_COMMAND_BASE));
  // A size that is clearly wrong, so the check of the client size further down can only pass if
  // the command fits the window again.
  w.windowSize = {200, 150};  // a longer caption may have wrapped the menu bar

  w.ChooseMenuCommand(LANGUAGE_COMMAND_BASE + 1);
  EXPECT_EQ(dlg.currentLang, "German");
  EXPECT_EQ(BarText(w, 0), "&Datei");
  EXPECT_EQ(w.Element("TestDrive")->title, "Laufwerk");
  EXPECT_EQ(dlg.runTexts.diskReadError, "Lesen fehlgeschlagen.");
  EXPECT_TRUE(Checked(w, LANGUAGE_COMMAND_BASE + 1));
  EXPECT_FALSE(Checked(w, LANGUAGE_COMMAND_BASE));
  EXPECT_EQ(StoredLanguage(), "German");
  EXPECT_EQ(w.ClientSize(), (platform::Size{MAIN_PAGE_WIDTH, MAIN_PAGE_HEIGHT}));  // fitted again

  // Picking the current language again applies and stores it again.
  std::filesystem::remove(paths.settingsPath);
  // The settings file was just deleted, so finding German in it shows that choosing the current
  // language is not skipped as no change.
  w.ChooseMenuCommand(LANGUAGE_COMMAND_BASE + 1);
  EXPECT_EQ(StoredLanguage(), "German");
  EXPECT_TRUE(Checked(w, LANGUAGE_COMMAND_BASE + 1));

  // Past the listed languages: no language command.
  w.ChooseMenuCommand(LANGUAGE_COMMAND_BASE + 2);
  // With two languages listed, an offset of 2 is the first one without an entry, and the language
  // stays as it was.
  EXPECT_EQ(dlg.currentLang, "German");
}

TEST_F(ApplyLanguageTest, AReadOnlySettingsFileKeepsTheChoiceForTheSession) {
  Lang("German", GERMAN);
  Setting("[Setting]\nLanguage=English\nTestData=0\n");
  // The file is made read-only after its text is written and before the dialog opens, so the
  // stores made at opening meet it too.
  std::filesystem::permissions(paths.settingsPath, std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  w.ChooseMenuCommand(LANGUAGE_COMMAND_BASE + 1);
  EXPECT_EQ(BarText(w, 0), "&Datei");
  EXPECT_EQ(dlg.currentLang, "German");
  EXPECT_EQ(StoredLanguage(), "English");  // the file is left as its owner made it
  // The store that failed is not reported to the user; the menus have changed all the same.
  EXPECT_TRUE(w.MessageBoxes().empty());
}

TEST_F(ApplyLanguageTest, AnUnreadableLanguageNeverLeavesAMessageEmpty) {
  // UTF-16 is read; a language file that is no file (a folder) is not, and the
  // English file lacks the key: the built-in text stands in.
  Lang("English", "[Language]\nLOCALE_ID=0x0409\n");
  // The folder has the name of a language file, so it can be chosen like one but holds no text to
  // read.
  std::filesystem::create_directory(paths.langFolder + "Broken.lang");
  Setting("[Setting]\nLanguage=Broken\n");
  CQuarrimDlg dlg;
  OpenLoaded(dlg);
  // Third step of the fallback: neither the chosen language nor the English file has the key, so
  // the program's own text is used.
  EXPECT_EQ(dlg.runTexts.diskCapacityError,
            "There is not enough free space on this drive for the test file.");
  EXPECT_EQ(dlg.runTexts.diskCreateFileError, "The test file could not be created on this drive.");
  EXPECT_EQ(dlg.msgStopBenchmark, "A benchmark is still running. Please stop it first.");
}

TEST_F(ApplyLanguageTest, Utf16LanguageFileWorks) {
  const std::u16string text = u"[Menu]\r\nFILE=\u30D5\u30A1\u30A4\u30EB(&F)\r\n";
  // FF FE is the byte order mark of little-endian UTF-16, so the loop writes the low byte of each
  // unit first: U+30D5 becomes D5 30.
  std::string bytes = "\xFF\xFE";
  for (char16_t u : text) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  // The bytes include zeros, as every ASCII character has one for its high byte. They survive
  // because the text is a std::string with its length, written in binary mode.
  Lang("Japanese", bytes);
  Setting("[Setting]\nLanguage=Japanese\n");
  CQuarrimDlg dlg;
  test::FakeHtmlWindow& w = OpenLoaded(dlg);
  // The caption arrives as UTF-8, where U+30D5 is E3 83 95.
  EXPECT_EQ(BarText(w, 0), "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB(&F)");
}

}  // namespace
}  // namespace vqx::ui
