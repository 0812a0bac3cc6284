/*
 * Builds small theme folders on disk and checks which of them are listed, in what order and up to
 * what count. Those tests call the listing again after each change, so they also show that it
 * reads the disk anew. The remaining tests work on plain strings and name lists: which theme is
 * current and which list entry gets the mark, how a style sheet path is joined, and which names
 * count as dark.
 */
#include "i18n/theme_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/temp_dir.h"

namespace vqx::i18n {
namespace {

using platform::testing::TempDir;
using Names = std::vector<std::string>;

// The ASSERT leaves only this helper, so after a failed mkdir the calling test is marked failed
// but runs on. The temporary stream closes at the end of its statement, so the sheet is on disk
// before the caller goes on.
void MakeTheme(const TempDir& dir, const std::string& name, bool withSheet = true) {
  ASSERT_EQ(mkdir((dir / name).c_str(), 0755), 0) << name;
  if (withSheet) std::ofstream(dir / name + "/Main.css") << "body {}";
}

TEST(ThemeListingTest, FoldersWithAStyleSheetAreThemesInNameOrder) {
  TempDir dir;
  MakeTheme(dir, "dark");
  MakeTheme(dir, "classic");
  MakeTheme(dir, "blue", false);                 // no Main.css: no theme, no number
  MakeTheme(dir, "Zebra");                       // upper case sorts first in byte order
  std::ofstream(dir / "notes.txt") << "x";       // a file, not a folder
  std::ofstream(dir / "Main.css") << "body {}";  // the folder's own sheet is no theme
  ASSERT_EQ(mkdir((dir / "odd").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "odd/Main.css").c_str(), 0755), 0);  // a folder named Main.css
  // The link target is relative, so it resolves inside the temporary folder, wherever that lies.
  ASSERT_EQ(symlink("dark", (dir / "linked").c_str()), 0);    // a link counts as its folder

  EXPECT_EQ(ListThemeNames(dir.path(), 256), (Names{"Zebra", "classic", "dark", "linked"}));
  EXPECT_EQ(ListThemeNames(dir.path() + "/", 256), (Names{"Zebra", "classic", "dark", "linked"}));
}

TEST(ThemeListingTest, AStyleSheetAddedLaterMakesTheFolderATheme) {
  TempDir dir;
  MakeTheme(dir, "blue", false);
  EXPECT_TRUE(ListThemeNames(dir.path(), 256).empty());
  std::ofstream(dir / "blue/Main.css") << "body {}";
  EXPECT_EQ(ListThemeNames(dir.path(), 256), (Names{"blue"}));
}

TEST(ThemeListingTest, OnlyTheFirstThemesInNameOrderAreListed) {
  TempDir dir;
  for (int i = 0; i < 260; ++i) {
    char name[16];
    // Zero padding makes byte order equal number order; without it "t10" would sort before "t2".
    // Of the 260 folders, t256 to t259 must fall away, which holds only if the names are sorted
    // before the list is cut.
    std::snprintf(name, sizeof name, "t%03d", i);
    MakeTheme(dir, name);
  }
  const Names names = ListThemeNames(dir.path(), 256);
  ASSERT_EQ(names.size(), 256u);
  EXPECT_EQ(names.front(), "t000");
  EXPECT_EQ(names.back(), "t255");
}

TEST(ThemeListingTest, AMissingFolderListsNoTheme) {
  EXPECT_TRUE(ListThemeNames("/nonexistent/vqx-themes/", 256).empty());
}

TEST(ThemeListingTest, TheCurrentThemeIsFoundByExactNameElseDefaultWithTheLastDefaultMarked) {
  struct Case {
    const char* what;
    Names names;
    std::string current;
    std::string expectedCurrent;
    // Index into names, or nullopt when nothing gets a mark. An exact match gives its own index;
    // otherwise the last name containing "default" does. With {"default", "default-dark"} and
    // "gone" that is 1, although the current theme becomes "default".
    std::optional<std::size_t> expectedMark;
  };
  const Case cases[] = {
      {"exact match", {"classic", "dark", "default"}, "dark", "dark", 1},
      {"letter case differs", {"blue", "default"}, "Blue", "default", 1},
      {"missing theme, two defaults", {"default", "default-dark"}, "gone", "default", 1},
      {"an exact default wins over the fallback",
       {"default", "default-dark"},
       "default",
       "default",
       0},
      {"no name contains default", {"classic", "dark"}, "gone", "default", std::nullopt},
      {"no themes at all", {}, "dark", "default", std::nullopt},
      {"empty setting", {"classic", "default"}, "", "default", 1},
  };
  for (const Case& c : cases) {
    const ThemeMark mark = ChooseThemeMark(c.names, c.current);
    EXPECT_EQ(mark.current, c.expectedCurrent) << c.what;
    EXPECT_EQ(mark.marked, c.expectedMark) << c.what;
  }
}

TEST(ThemeListingTest, TheStyleSheetPathJoinsFolderNameAndFileOnce) {
  EXPECT_EQ(ThemeStyleSheetPath("/opt/vqx/VqxResource/theme/", "dark"),
            "/opt/vqx/VqxResource/theme/dark/Main.css");
  EXPECT_EQ(ThemeStyleSheetPath("/opt/vqx/VqxResource/theme", "dark"),
            "/opt/vqx/VqxResource/theme/dark/Main.css");
}

// A name is dark when it is exactly "dark" or ends in "-dark" with something before it, in lower
// case; so "-dark" alone and "darkroom" are not.
TEST(ThemeListingTest, OnlyDarkThemesAreDarkThroughout) {
  const std::pair<const char*, bool> cases[] = {
      {"dark", true},     {"default-dark", true}, {"solar-dark", true}, {"default", false},
      {"classic", false}, {"Dark", false},        {"-dark", false},     {"darkroom", false},
      {"", false},
  };
  for (const auto& [name, dark] : cases) EXPECT_EQ(IsDarkTheme(name), dark) << name;
}

}  // namespace
}  // namespace vqx::i18n
