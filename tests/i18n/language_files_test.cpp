/*
 * Checks which files of a folder count as languages and how their names become menu entries. The
 * listing tests compare stems, order and paths over a folder, temporary or absent; the others pass
 * plain strings to the helpers. The last test holds stems to bare file names, without a way into
 * another folder.
 */
#include "i18n/language_files.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "language_folder.h"

namespace vqx::i18n {
namespace {

std::vector<std::string> Stems(const std::vector<LanguageFile>& files) {
  std::vector<std::string> stems;
  for (const LanguageFile& f : files) stems.push_back(f.stem);
  return stems;
}

TEST(LanguageFiles, ListsLangFilesByNameSkippingFoldersAndOtherFiles) {
  test::LanguageFolder folder;
  ASSERT_TRUE(folder.ok());
  // Written out of order: the listing sorts by name in byte order.
  for (const char* stem : {"zh", "Russian", "Japanese", "English", "Deutsch"}) {
    folder.Language(stem, stem, "");
  }
  folder.Write("Chinese.Simplified.lang", "");
  folder.Write("notes.txt", "");
  folder.Write("English.lang.bak", "");
  folder.Folder("Folder.lang");
  const auto files = ListLanguageFiles(folder.path());
  // Byte order puts capitals before small letters, so zh (0x7A) comes after Russian (0x52). Only
  // the last extension is dropped, which leaves Chinese.Simplified whole.
  EXPECT_EQ(Stems(files), (std::vector<std::string>{"Chinese.Simplified", "Deutsch", "English",
                                                    "Japanese", "Russian", "zh"}));
  EXPECT_EQ(files[2].path, folder.path() + "English.lang");
}

TEST(LanguageFiles, AMissingFolderListsNothing) {
  EXPECT_TRUE(ListLanguageFiles("/nonexistent/vqx/language/").empty());
}

TEST(LanguageFiles, StopsAfter256Files) {
  test::LanguageFolder folder;
  ASSERT_TRUE(folder.ok());
  // Three digits with leading zeros make byte order equal to number order, so of L000 to L299 the
  // 256 kept are L000 to L255.
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "L%03d.lang", i);
    folder.Write(name, "");
  }
  const auto files = ListLanguageFiles(folder.path());
  // A wrong size ends the test here, because front() and back() are undefined on an empty list.
  ASSERT_EQ(files.size(), MAX_LANGUAGE_FILES);
  EXPECT_EQ(files.front().stem, "L000");
  EXPECT_EQ(files.back().stem, "L255");
}

TEST(LanguageFiles, StemsAndSubmenus) {
  const std::pair<const char*, const char*> stems[] = {
      {"Japanese.lang", "Japanese"},
      {"Chinese.Simplified.lang", "Chinese.Simplified"},
      {"noext", "noext"},
  };
  for (const auto& [file, stem] : stems) EXPECT_EQ(StemOf(file), stem);

  // The first byte decides: A to N give submenu 0 and the rest give 1, among them small letters,
  // the empty stem and '@' (0x40), which lies just before A (0x41).
  const std::pair<const char*, int> submenus[] = {
      {"A", 0}, {"Deutsch", 0}, {"English", 0},     {"Japanese", 0}, {"Nederlands", 0},
      {"O", 1}, {"Russian", 1}, {"Zulu", 1},        {"zh", 1},       {"9lang", 1},
      {"@", 1}, {"", 1},        {"\xC3\x89tat", 1},  // a letter of another script
  };
  for (const auto& [stem, submenu] : submenus) EXPECT_EQ(LanguageSubmenuOf(stem), submenu) << stem;

  EXPECT_EQ(LanguageItemText("Deutsch", "German"), "Deutsch, [German]");
  EXPECT_EQ(LanguageItemText("", "German"), ", [German]");
}

TEST(LanguageFiles, StemsNeverLeaveTheFolder) {
  EXPECT_TRUE(IsLanguageStem("Japanese"));
  EXPECT_TRUE(IsLanguageStem(".."));  // "...lang" is a name inside the folder
  EXPECT_FALSE(IsLanguageStem(""));
  EXPECT_FALSE(IsLanguageStem("../../etc/passwd"));
  EXPECT_FALSE(IsLanguageStem("/etc/passwd"));
}

}  // namespace
}  // namespace vqx::i18n
