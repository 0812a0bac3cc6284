/*
 * Checks how version texts become numbers and how these decide the browser version and the classic
 * theme. Numbers are the version times one hundred, so 7.0 is 700. The fixture installs a table of
 * fixed texts as the version source, and the functions under test ask it instead of the system.
 * The browser version is kept after the first query, so a test that changes the table must reset
 * it before asking again. The last two tests put the real engine source in place of the table.
 */
#include "sysinfo/version.h"

#include <gtest/gtest.h>

#include <map>

#include "sysinfo/engine_version_source.h"

namespace vqx::sysinfo {
namespace {

// A version source with fixed texts that counts how often it is asked.
class TableSource final : public VersionSource {
 public:
  std::map<std::string, std::string> files;
  std::optional<std::string> browser;
  bool legacy = false;
  // Counts the two text queries but not the legacy question, so a test can tell a kept answer from
  // a repeated query.
  int asked = 0;

  std::string FileVersionText(const std::string& file) override {
    ++asked;
    const auto it = files.find(file);
    return it == files.end() ? std::string() : it->second;
  }
  std::optional<std::string> BrowserVersionText() override {
    ++asked;
    return browser;
  }
  bool IsLegacyPlatform() override { return legacy; }
};

class VersionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The kept version outlives a single test, so it is dropped before and after each one.
    testing::ResetBrowserVersion();
    SetVersionSource(&source);
  }
  void TearDown() override {
    // The source is a member of the fixture and must be detached before it is destroyed.
    SetVersionSource(nullptr);
    testing::ResetBrowserVersion();
  }
  TableSource source;
};

TEST(VersionNumberFromText, ReadsTheLeadingDecimalTimesHundredTruncated) {
  struct Case {
    const char* text;
    int number;
  };
  // The second point ends the number: "4.71.1712.6" is read as 4.71 and gives 471. Nothing is
  // skipped at the front, so a leading space or letter gives 0.
  const Case cases[] = {
      {"4.71.1712.6", 471},
      {"4.70.1155", 470},
      {"6.00.2900.5512 (xpsp.080413-2105)", 600},
      {"5.1", 509},  // 5.1 * 100 is just below 510 in double precision
      {"5.1.2600", 509},
      {"8", 800},
      {"7.", 700},
      {"10.25x", 1025},
      {"", 0},
      {"v6.0", 0},
      {" 6.0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VersionNumberFromText(c.text), c.number) << c.text;
}

TEST(MajorVersionNumberFromText, UsesTheIntegerPartOnly) {
  EXPECT_EQ(MajorVersionNumberFromText("8.0.6001.18702"), 800);
  EXPECT_EQ(MajorVersionNumberFromText("10.0"), 1000);
  EXPECT_EQ(MajorVersionNumberFromText("7.0.5730.13"), 700);
  EXPECT_EQ(MajorVersionNumberFromText("x8"), 0);
  EXPECT_EQ(MajorVersionNumberFromText(""), 0);
}

TEST_F(VersionTest, FileVersionNumberAndTextComeFromTheSource) {
  source.files["Shdocvw.dll"] = "4.71.1712.6";
  // The old content shows that a missing file clears the text and does not just leave it alone.
  std::string text = "stale";
  EXPECT_EQ(GetFileVersionNumber("Shdocvw.dll", &text), 471);
  EXPECT_EQ(text, "4.71.1712.6");
  EXPECT_EQ(GetFileVersionNumber("missing.dll", &text), 0);
  EXPECT_EQ(text, "");
}

TEST_F(VersionTest, BrowserVersionFollowsTheComponentTable) {
  struct Case {
    const char* component;
    std::optional<std::string> engine;
    int browser;
  };
  // A component below 6 decides alone, and the engine's "9.0" is ignored. With 6.00 or no
  // component the engine's major version counts. No engine text at all means 600, while a text
  // that is not a number gives 0.
  const Case cases[] = {
      {"4.70.1155", "9.0", 300},
      {"4.71.1712.6", "9.0", 400},
      {"4.72.3110", "9.0", 401},
      {"5.00.2920", "9.0", 500},
      {"5.50.4134", "9.0", 550},
      {"6.00.2900.5512", "7.0.5730.13", 700},
      {"6.00.2900.5512", "6.0.2900.5512", 600},
      {"6.00.2900.5512", "10.0", 1000},
      {"6.00.2900.5512", "abc", 0},
      {"6.00.2900.5512", std::nullopt, 600},
      {"", std::nullopt, 600},  // no component at all
      {"", "8.0.6001.18702", 800},
  };
  for (const Case& c : cases) {
    // Without this, every case after the first would get the first answer again.
    testing::ResetBrowserVersion();
    source.files["Shdocvw.dll"] = c.component;
    source.browser = c.engine;
    EXPECT_EQ(QueryBrowserVersion(), c.browser) << c.component;
  }
}

TEST_F(VersionTest, BrowserVersionIsKeptAfterTheFirstCall) {
  source.files["Shdocvw.dll"] = "6.00";
  source.browser = "8.0";
  EXPECT_EQ(QueryBrowserVersion(), 800);
  const int asked = source.asked;
  source.browser = "5.0";
  EXPECT_EQ(QueryBrowserVersion(), 800);
  // An unchanged count proves that the source was not asked at all.
  EXPECT_EQ(source.asked, asked);
}

TEST_F(VersionTest, ClassicThemeOnLegacyPlatformOrOlderBrowser) {
  // A legacy platform decides by itself, whatever the browser; otherwise the limit lies between
  // 699 and 700.
  EXPECT_TRUE(ClassicThemeRule(true, 1100));
  EXPECT_TRUE(ClassicThemeRule(false, 699));
  EXPECT_FALSE(ClassicThemeRule(false, 700));
  source.files["Shdocvw.dll"] = "6.00";
  source.browser = "6.0.2900.5512";
  EXPECT_TRUE(PrefersClassicTheme());
  testing::ResetBrowserVersion();
  source.browser = "7.0.5730.13";
  EXPECT_FALSE(PrefersClassicTheme());
  // No reset is needed here: the browser version stays 700, and the platform is asked afresh.
  source.legacy = true;
  EXPECT_TRUE(PrefersClassicTheme());
}

TEST_F(VersionTest, WebKitEngineClearsStartAndZoomThresholds) {
  EngineVersionSource engine({2, 40, 5});
  SetVersionSource(&engine);
  std::string text;
  // The component's name is matched without regard to case. The engine version 2.40.5 is appended
  // to a fixed "11.00", and the number comes from that front part.
  EXPECT_EQ(GetFileVersionNumber("shdocvw.DLL", &text), 1100);
  EXPECT_EQ(text, "11.00.2.40.5");
  EXPECT_GE(GetFileVersionNumber(BROWSER_COMPONENT), MIN_BROWSER_COMPONENT);
  EXPECT_GE(QueryBrowserVersion(), 800);
  EXPECT_FALSE(PrefersClassicTheme());
  EXPECT_EQ(GetFileVersionNumber("other.dll"), 0);
}

TEST_F(VersionTest, UnknownEngineIsRefusedAtStart) {
  EngineVersionSource engine({0, 0, 0});
  SetVersionSource(&engine);
  // An engine version of all zeros must stay below the minimum for starting. The browser version
  // then falls back to 600, which is under 700 and selects the classic theme.
  EXPECT_LT(GetFileVersionNumber(BROWSER_COMPONENT), MIN_BROWSER_COMPONENT);
  EXPECT_EQ(QueryBrowserVersion(), 600);
  EXPECT_TRUE(PrefersClassicTheme());
}

}  // namespace
}  // namespace vqx::sysinfo
