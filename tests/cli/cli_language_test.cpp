/*
 * Checks how the command line's language file is picked from a folder of .lang files. The fixture
 * gives the test a temporary folder, the test fills it with files that list their locales, and a
 * table of requests is run through ChooseCliLanguage, which answers with a path or an error.
 */
#include "cli/cli_language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vqx::cli {
namespace {

class CliLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vqx-cli-lang-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& text) {
    const std::string path = (dir_ / "English.lang").string();
    std::ofstream(path) << text;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(CliLanguageTest, LanguageByNameOrByLocale) {
  Write("[Language]\nLOCALE_ID=0x0409\n");
  // German lists two locales, so the case 0x0C07 matches by the second one. 0x0419 is in none of
  // the files and falls back to English.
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
      // The refusal quotes the request unchanged and lists the stems in alphabetical order.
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
