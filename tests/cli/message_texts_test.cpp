/*
 * Checks how message texts and the interface language are picked from .lang files. Each test
 * writes small files into a folder of its own and loads them from there. A text is looked up in
 * the chosen file, then in the English one if given, and last among the built-in words, so it does
 * not end up empty. The file itself is chosen by an explicit name or, without one, by the locale
 * number.
 */
#include "cli/message_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vqx::cli {
namespace {

// The folder's name contains the name of the running test, so tests of this class do not see each
// other's files.
class MessageTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vqx-cli-lang-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Writes to English.lang each time, so a second call in one test replaces the first file. Other
  // languages are written directly by the tests.
  std::string Write(const std::string& text) {
    const std::string path = (dir_ / "English.lang").string();
    std::ofstream(path) << text;
    return path;
  }
  std::filesystem::path dir_;
};

// The section and one key are written in another case than usual and must still be found. The same
// key under Menu must not be taken, though it comes first in the file.
TEST_F(MessageTextsTest, ReadsTheFiveTextsOfSectionMessageIntoTheContext) {
  const std::string path = Write(
      "[Menu]\nDISK_READ_ERROR=wrong section\n"
      "[message]\n"
      "STOP_BENCHMARK=Stop first.\n"
      "DISK_CAPACITY_ERROR=No room.\n"
      "DISK_CREATE_FILE_ERROR=Cannot create.\n"
      "DISK_WRITE_ERROR=Cannot write.\n"
      "disk_read_error=Cannot read.\n");
  const MessageTexts texts = LoadMessageTexts(path);
  EXPECT_EQ(texts.stopBenchmark, "Stop first.");
  // The run's context takes the four disk errors; the stop text is checked on the loaded texts
  // above.
  const bench::RunTexts run = RunTextsOf(texts);
  EXPECT_EQ(run.diskCapacityError, "No room.");
  EXPECT_EQ(run.diskCreateFileError, "Cannot create.");
  EXPECT_EQ(run.diskWriteError, "Cannot write.");
  EXPECT_EQ(run.diskReadError, "Cannot read.");
}

TEST_F(MessageTextsTest, MissingOrEmptyTextsFallBackToBuiltInWords) {
  // A key with nothing after the equals sign counts as missing.
  const std::string path = Write("[Message]\nDISK_CAPACITY_ERROR=\nDISK_WRITE_ERROR=Custom.\n");
  const MessageTexts t = LoadMessageTexts(path);
  EXPECT_EQ(t.diskWriteError, "Custom.");
  EXPECT_FALSE(t.diskCapacityError.empty());
  EXPECT_FALSE(t.diskReadError.empty());
  const MessageTexts none = LoadMessageTexts((dir_ / "missing.lang").string());
  for (const std::string* text :
       {&none.stopBenchmark, &none.diskCapacityError, &none.diskCreateFileError,
        &none.diskWriteError, &none.diskReadError}) {
    EXPECT_FALSE(text->empty());
  }
}

TEST_F(MessageTextsTest, TheChosenLanguageFirstThenEnglishThenBuiltIn) {
  // Each file holds one text the other lacks and neither has the capacity error, so the three
  // checks below each reach a different step of the search.
  const std::string english = Write("[Message]\nDISK_WRITE_ERROR=Cannot write.\n");
  const std::string german = (dir_ / "German.lang").string();
  std::ofstream(german) << "[Message]\nDISK_READ_ERROR=Lesen fehlgeschlagen.\n";
  const MessageTexts t = LoadMessageTexts(german, english);
  EXPECT_EQ(t.diskReadError, "Lesen fehlgeschlagen.");
  EXPECT_EQ(t.diskWriteError, "Cannot write.");
  EXPECT_EQ(t.diskCapacityError, "There is not enough free space on this drive for the test file.");
}

TEST_F(MessageTextsTest, LanguageByNameOrByLocale) {
  Write("[Language]\nLOCALE_ID=0x0409\n");
  // A file may list several locales: 0x0C07 is the second one here and must still lead to German.
  // No file lists 0x0419, which therefore falls back to English.
  std::ofstream(dir_ / "German.lang") << "[Language]\nLOCALE_ID=0x0407, 0x0C07\n";
  std::ofstream(dir_ / "Japanese.lang") << "[Language]\nLOCALE_ID=0x0411\n";
  const std::string folder = dir_.string() + "/";
  const struct {
    const char* requested;
    uint32_t locale;
    const char* chosen;  // nullptr: refused
  } cases[] = {
      {"", 0x0C07, "German"},   {"", 0x0411, "Japanese"}, {"", 0x0419, "English"},
      {"Japanese", 0x0407, "Japanese"},  // the option beats the locale
      {"japanese", 0x0407, nullptr},     // stems match exactly
      {"Klingon", 0x0407, nullptr},      {"../German", 0x0407, nullptr},
  };
  for (const auto& c : cases) {
    const CliLanguage choice = ChooseCliLanguage(folder, c.requested, c.locale);
    if (c.chosen == nullptr) {
      // A refused name is repeated as typed, and the names on offer come in alphabetical order.
      EXPECT_EQ(choice.error, std::string("unknown language \"") + c.requested +
                                  "\" (available: English, German, Japanese)");
    } else {
      EXPECT_EQ(choice.error, "") << c.requested;
      EXPECT_EQ(choice.path, folder + c.chosen + ".lang") << c.requested;
    }
  }
}

}  // namespace
}  // namespace vqx::cli
