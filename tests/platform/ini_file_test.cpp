#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/atomic_file.h"
#include "platform/linux/ini_text.h"
#include "temp_dir.h"

namespace vqx::platform {
namespace {

using linux_detail::CutUtf8;
using linux_detail::FindIniValue;
using linux_detail::LeadingInt;
using linux_detail::SetIniValue;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

// A file as a person might leave it after editing by hand.
constexpr std::string_view kHandEdited =
    "\xEF\xBB\xBF; settings\r\n"
    "TopLevel=ignored\r\n"
    "\r\n"
    "  [ setting ]  \r\n"
    "# Theme=commented\r\n"
    "  theme   =   dark blue   \r\n"
    "Theme=second\r\n"
    "Quoted=\"  padded  \"\r\n"
    "Empty=\r\n"
    "ZoomType=125%\r\n"
    "TestData=abc\r\n"
    "Negative= -5\r\n"
    "no equals sign here\r\n"
    "[Other]\r\n"
    "Language=Other\r\n"
    "[SETTING]\r\n"
    "Language=Deutsch\r\n";

TEST(IniText, FindsValuesInAHandEditedFile) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"Theme", "dark blue"},    // trimmed, case-blind names, first of duplicates
      {"QUOTED", "  padded  "},  // quotes removed, blanks inside kept
      {"Empty", ""},             // present but empty
      {"ZoomType", "125%"},
      {"Language", "Deutsch"},     // a second section of the same name counts too
      {"TopLevel", std::nullopt},  // outside any section
      {"no equals sign here", std::nullopt},
      {"Missing", std::nullopt},
  };
  for (const auto& [key, expected] : cases) {
    EXPECT_EQ(FindIniValue(kHandEdited, "Setting", key), expected) << key;
  }
  EXPECT_EQ(FindIniValue(kHandEdited, "Other", "Language"), "Other");
  EXPECT_EQ(FindIniValue(kHandEdited, "Nowhere", "Theme"), std::nullopt);
}

TEST(IniText, LeadingIntegerLikeTheSystemService) {
  const std::pair<const char*, int32_t> cases[] = {
      {"125", 125},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"-5", -5},
      {"+7", 7},
      {"- 5", 0},
      {"007", 7},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(LeadingInt(text), expected) << text;
}

TEST(IniText, CutsLongValuesOnACharacterBoundary) {
  const std::string ascii(300, 'a');
  EXPECT_EQ(CutUtf8(ascii, 255).size(), 255u);
  // 254 ASCII bytes then a 3-byte character: it does not fit, so it goes whole.
  const std::string mixed = std::string(254, 'a') + "\xE2\x82\xAC" + "tail";
  EXPECT_EQ(CutUtf8(mixed, 255), std::string(254, 'a'));
  // 253 bytes and a 2-byte character fit exactly.
  const std::string fits = std::string(253, 'a') + "\xC3\xA9" + "x";
  EXPECT_EQ(CutUtf8(fits, 255), std::string(253, 'a') + "\xC3\xA9");
}

TEST(IniText, SetReplacesAddsAndAppendsKeepingOtherLines) {
  struct Case {
    const char* name;
    std::string_view before;
    const char* section;
    const char* key;
    const char* value;
    std::string_view after;
  };
  const Case cases[] = {
      {"replace keeps the spelling, other lines and CR LF",
       "; c\r\n[setting]\r\n  theme = a \r\nX=1\r\n", "Setting", "Theme", "b",
       "; c\r\n[setting]\r\n  theme=b\r\nX=1\r\n"},
      {"first of duplicates is the one replaced", "[S]\nK=1\nK=2\n", "s", "k", "3",
       "[S]\nK=3\nK=2\n"},
      {"added after the section's last entry", "[S]\nA=1\n\n[T]\nB=2\n", "S", "K", "v",
       "[S]\nA=1\nK=v\n\n[T]\nB=2\n"},
      {"section appended", "[T]\nB=2", "S", "K", "v", "[T]\nB=2\n[S]\nK=v\n"},
      {"empty file", "", "Setting", "Theme", "default", "[Setting]\nTheme=default\n"},
      {"header without line end", "[S]", "S", "K", "v", "[S]\nK=v\n"},
      {"values that reading would change get quotes", "", "S", "K", " x ", "[S]\nK=\" x \"\n"},
      {"a quoted value keeps its quotes", "", "S", "K", "\"q\"", "[S]\nK=\"\"q\"\"\n"},
      {"byte order mark stays", "\xEF\xBB\xBF[S]\nK=1\n", "S", "K", "2", "\xEF\xBB\xBF[S]\nK=2\n"},
  };
  for (const Case& c : cases) {
    const std::string after = SetIniValue(c.before, c.section, c.key, c.value);
    EXPECT_EQ(after, c.after) << c.name;
    EXPECT_EQ(FindIniValue(after, c.section, c.key), c.value) << c.name;
  }
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
  TempDir dir_;
  std::string path_ = dir_ / "vqx.ini";
};

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheFallback) {
  EXPECT_EQ(ReadIniInt(path_, "Setting", "ZoomType", 42), 42);
  EXPECT_EQ(ReadIniString(path_, "Setting", "Theme", "default"), "default");
  ASSERT_TRUE(WriteWholeFile(path_, kHandEdited.data(), kHandEdited.size()));
  EXPECT_EQ(ReadIniInt(path_, "Nowhere", "ZoomType", 42), 42);
  EXPECT_EQ(ReadIniInt(path_, "Setting", "Missing", -1), -1);
  // Present values, however odd, do not fall back.
  EXPECT_EQ(ReadIniInt(path_, "Setting", "ZoomType", 42), 125);
  EXPECT_EQ(ReadIniInt(path_, "Setting", "TestData", 42), 0);
  EXPECT_EQ(ReadIniInt(path_, "Setting", "Negative", 42), -5);
  EXPECT_EQ(ReadIniString(path_, "Setting", "Empty", "fallback"), "");
  EXPECT_EQ(ReadIniString(path_, "Setting", "Theme", ""), "dark blue");
}

TEST_F(IniFileTest, LongValuesAreCutTo255Bytes) {
  const std::string value = std::string(254, 'x') + "\xC3\xA9";
  ASSERT_TRUE(WriteIniString(path_, "Setting", "Theme", value));
  EXPECT_EQ(ReadIniString(path_, "Setting", "Theme", ""), std::string(254, 'x'));
}

TEST_F(IniFileTest, WritesCreateTheFileAndKeepEverythingElse) {
  ASSERT_TRUE(WriteIniString(path_, "Setting", "Theme", "default"));
  ASSERT_TRUE(WriteIniString(path_, "Setting", "ZoomType", "125"));
  ASSERT_TRUE(WriteIniString(path_, "setting", "THEME", "classic"));
  EXPECT_EQ(ReadWholeFile(path_), "[Setting]\nTheme=classic\nZoomType=125\n");

  ASSERT_TRUE(WriteWholeFile(path_, kHandEdited.data(), kHandEdited.size()));
  ASSERT_TRUE(WriteIniString(path_, "Setting", "Language", "English"));
  const std::string after = ReadWholeFile(path_);
  EXPECT_EQ(ReadIniString(path_, "Setting", "Language", ""), "English");
  EXPECT_EQ(ReadIniString(path_, "Other", "Language", ""), "Other");
  // Only the one line changed.
  std::string expected(kHandEdited);
  const std::string added = "Language=English\r\n";
  expected.insert(expected.find("no equals sign here\r\n") + 21, added);
  EXPECT_EQ(after, expected);
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"vqx.ini"});
}

TEST_F(IniFileTest, ReplacementKeepsTheFilesPermissions) {
  ASSERT_TRUE(WriteIniString(path_, "S", "K", "1"));
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  ASSERT_TRUE(WriteIniString(path_, "S", "K", "2"));
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(IniFileTest, ValuesWithLineBreaksAreRefused) {
  ASSERT_TRUE(WriteIniString(path_, "S", "K", "1"));
  EXPECT_FALSE(WriteIniString(path_, "S", "K", "x\n[Evil]\nK=1"));
  EXPECT_FALSE(WriteIniString(path_, "S", "K=2", "x"));
  EXPECT_FALSE(WriteIniString(path_, "S]", "K", "x"));
  EXPECT_EQ(ReadWholeFile(path_), "[S]\nK=1\n");
}

TEST_F(IniFileTest, FailedWritesLeaveTheOldFileAndNoTemporary) {
  ASSERT_TRUE(WriteIniString(path_, "Setting", "Theme", "old"));
  const std::string before = ReadWholeFile(path_);

  // A folder that does not exist: nothing can be created.
  EXPECT_FALSE(WriteIniString(dir_ / "gone/vqx.ini", "Setting", "Theme", "new"));
  // A folder nobody may create files in, root included.
  EXPECT_FALSE(WriteIniString("/proc/vqx-settings.ini", "Setting", "Theme", "new"));

  // A rename that fails after the temporary was written.
  EXPECT_FALSE(linux_detail::ReplaceFileContents(path_, "[Setting]\nTheme=new\n", 0644,
                                                 [] { return false; }));
  EXPECT_EQ(ReadWholeFile(path_), before);
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"vqx.ini"});
}

TEST_F(IniFileTest, FullDiskLeavesTheOldFileAndNoTemporary) {
  ASSERT_TRUE(WriteIniString(path_, "Setting", "Theme", "old"));
  const std::string before = ReadWholeFile(path_);
  // A file size limit makes the write fail the way a full disk does.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit tight = old;
  tight.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  const bool written = WriteIniString(path_, "Setting", "Theme", std::string(200, 'n'));
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadWholeFile(path_), before);
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"vqx.ini"});
}

// WriteIniString as a user who may read the folder but not write into it.
// As root, that user is "nobody" in a child process.
bool WriteAsUserWithoutWriteAccess(const std::string& path) {
  if (geteuid() != 0) return WriteIniString(path, "Setting", "Theme", "new");
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(WriteIniString(path, "Setting", "Theme", "new") ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "could not become another user";
  return !WIFEXITED(status) || WEXITSTATUS(status) != 0;
}

TEST_F(IniFileTest, ReadOnlyFolderRefusesTheWrite) {
  ASSERT_TRUE(WriteIniString(path_, "Setting", "Theme", "old"));
  ASSERT_EQ(chmod(path_.c_str(), 0644), 0);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0555), 0);
  EXPECT_FALSE(WriteAsUserWithoutWriteAccess(path_));
  chmod(dir_.path().c_str(), 0700);
  EXPECT_EQ(ReadIniString(path_, "Setting", "Theme", ""), "old");
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"vqx.ini"});
}

TEST_F(IniFileTest, SomethingOtherThanAFileIsNeitherReadNorReplaced) {
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  EXPECT_EQ(ReadIniString(path_, "Setting", "Theme", "fallback"), "fallback");
  EXPECT_FALSE(WriteIniString(path_, "Setting", "Theme", "new"));
  struct stat st {};
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace vqx::platform
