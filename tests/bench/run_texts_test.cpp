/*
 * Checks how LoadRunTexts fills the messages of a run from two language files, the chosen one and
 * the English one. The tests write small .lang files into a directory of their own, load them and
 * compare single fields with the words expected. The last checks go through RUN_TEXT_KEYS, which
 * ties each field to its built-in English text.
 */
#include "bench/run_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vqx::bench {
namespace {

class RunTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture do not read each other's
    // files.
    dir_ = std::filesystem::temp_directory_path() /
           ("vqx-run-texts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test loads it.
    std::ofstream(path) << text;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(RunTextsTest, TheFourMessagesComeFromSectionMessageInAnyCase) {
  // DISK_READ_ERROR stands under [Menu] too, so a lookup that ignored sections could return "wrong
  // section".
  const std::string path = Write("English.lang",
                                 "[Menu]\nDISK_READ_ERROR=wrong section\n"
                                 "[message]\n"
                                 "DISK_CAPACITY_ERROR=No room.\n"
                                 "DISK_CREATE_FILE_ERROR=Cannot create.\n"
                                 "DISK_WRITE_ERROR=Cannot write.\n"
                                 "disk_read_error=Cannot read.\n");
  const RunTexts texts = LoadRunTexts(path, path);
  EXPECT_EQ(texts.diskCapacityError, "No room.");
  EXPECT_EQ(texts.diskCreateFileError, "Cannot create.");
  EXPECT_EQ(texts.diskWriteError, "Cannot write.");
  EXPECT_EQ(texts.diskReadError, "Cannot read.");
}

// The chosen language first, then English.lang, then the program's English;
// an empty value counts as missing, so no failure is shown without words.
TEST_F(RunTextsTest, EachTextFallsBackToEnglishThenToTheBuiltInWords) {
  const std::string english = Write(
      "English.lang", "[Message]\nDISK_WRITE_ERROR=Cannot write.\nDISK_CAPACITY_ERROR=\n");
  const std::string german = Write("German.lang",
                                   "[Message]\nDISK_READ_ERROR=Lesen fehlgeschlagen.\n"
                                   "LEFTOVER_REMOVED=Alter Testordner entfernt: %1\n");
  // DISK_CAPACITY_ERROR is absent from the German file and empty in the English one, so it falls
  // through both to the built-in sentence.
  const RunTexts t = LoadRunTexts(german, english);
  EXPECT_EQ(t.diskReadError, "Lesen fehlgeschlagen.");
  EXPECT_EQ(t.diskWriteError, "Cannot write.");
  EXPECT_EQ(t.diskCapacityError, "There is not enough free space on this drive for the test file.");
  EXPECT_EQ(t.leftoverRemoved, "Alter Testordner entfernt: %1");
  EXPECT_EQ(t.directIoError, i18n::English(i18n::Text::kDirectIoError));

  const RunTexts none = LoadRunTexts((dir_ / "missing.lang").string(), {});
  // The comparison below would also hold if both sides were empty, so emptiness is checked
  // separately here.
  for (const std::string* text : {&none.diskCapacityError, &none.diskCreateFileError,
                                  &none.diskWriteError, &none.diskReadError}) {
    EXPECT_FALSE(text->empty());
  }
  for (const RunTextKey& key : RUN_TEXT_KEYS) {
    EXPECT_EQ(none.*key.field, i18n::English(key.text));
  }
}

}  // namespace
}  // namespace vqx::bench
