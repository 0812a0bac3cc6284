#include "platform/ini_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "platform/linux/atomic_file.h"
#include "platform/linux/ini_text.h"
#include "temp_dir.h"

namespace vqx::platform {
namespace {

using linux_detail::CutUtf8;
using linux_detail::DecodeIni;
using linux_detail::EncodeIni;
using linux_detail::FindIniValue;
using linux_detail::IniEncoding;
using linux_detail::LeadingInt;
using linux_detail::SetIniValue;
using linux_detail::ValidUtf8;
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

TEST(IniText, CutsLongValuesAfter255Characters) {
  const std::string euro = "\xE2\x82\xAC";
  std::string euros;
  for (int i = 0; i < 300; ++i) euros += euro;
  std::string euros255;
  for (int i = 0; i < 255; ++i) euros255 += euro;
  const std::pair<std::string, std::string> cases[] = {
      {std::string(300, 'a'), std::string(255, 'a')},
      // Characters count, not bytes: 254 letters and a 3-byte character fit.
      {std::string(254, 'a') + euro + "tail", std::string(254, 'a') + euro},
      {euros, euros255},
      {std::string(255, 'a'), std::string(255, 'a')},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(CutUtf8(text, 255), expected);
}

TEST(IniText, InvalidUtf8BecomesReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xC3", r},                               // cut sequence at the end
      {"\xC0\xAF", r + r},                       // overlong '/'
      {"\xED\xA0\x80", r + r + r},               // a surrogate written as UTF-8
      {"\xF4\x90\x80\x80", r + r + r + r},       // above U+10FFFF
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // an emoji stays
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ValidUtf8(text), expected) << text;
}

// "[Language]\nLANGUAGE=日本語\n" with an emoji, in UTF-16 with a byte order mark.
std::string Utf16(std::u16string_view text, bool littleEndian) {
  std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t u : text) {
    const char hi = static_cast<char>(u >> 8);
    const char lo = static_cast<char>(u & 0xFF);
    out += littleEndian ? lo : hi;
    out += littleEndian ? hi : lo;
  }
  return out;
}

TEST(IniText, Utf16FilesDecodeAndEncodeBack) {
  const std::u16string text = u"[Language]\r\nLANGUAGE=\u65E5\u672C\u8A9E \U0001F600\r\n";
  const std::string utf8 =
      "[Language]\r\nLANGUAGE=\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80\r\n";
  for (const bool le : {true, false}) {
    const std::string bytes = Utf16(text, le);
    const auto doc = DecodeIni(bytes);
    EXPECT_EQ(doc.encoding, le ? IniEncoding::Utf16LE : IniEncoding::Utf16BE);
    EXPECT_EQ(doc.text, utf8);
    EXPECT_EQ(EncodeIni(doc.text, doc.encoding), bytes);
  }
  // A lone surrogate and an odd last byte are replaced, never read past.
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_EQ(DecodeIni(std::string("\xFF\xFE"
                                  "A\0\x00\xD8"
                                  "B\0"
                                  "C",
                                  9))
                .text,
            "A" + r + "B" + r);
  // Without a mark the bytes are UTF-8 and stay as they are.
  EXPECT_EQ(DecodeIni("\xEF\xBB\xBF[S]\n").text, "\xEF\xBB\xBF[S]\n");
  EXPECT_EQ(DecodeIni("\xEF\xBB\xBF[S]\n").encoding, IniEncoding::Utf8);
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

// The names in a folder, sorted.
std::vector<std::string> TempDirNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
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

TEST_F(IniFileTest, LongValuesAreCutTo255Characters) {
  const std::string value = std::string(254, 'x') + "\xC3\xA9" + "tail";
  ASSERT_TRUE(WriteIniString(path_, "Setting", "Theme", value));
  EXPECT_EQ(ReadIniString(path_, "Setting", "Theme", ""), std::string(254, 'x') + "\xC3\xA9");
}

// Files as translators and other systems save them.
TEST_F(IniFileTest, ReadsEveryEncodingAndLineEnd) {
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
  const std::u16string text16 = u"; c\r\n[Language]\r\nLANGUAGE=\u65E5\u672C\u8A9E\r\n";
  const std::string longLine = "[Other]\nX=" + std::string(512 << 10, 'y') + "\n";
  const std::pair<const char*, std::string> files[] = {
      {"UTF-8 with BOM", "\xEF\xBB\xBF[Language]\nLANGUAGE=" + japanese + "\n"},
      {"UTF-8 without BOM", "[Language]\nLANGUAGE=" + japanese + "\n"},
      {"UTF-16LE", Utf16(text16, true)},
      {"UTF-16BE", Utf16(text16, false)},
      {"CR LF", "[Language]\r\nLANGUAGE=" + japanese + "\r\n"},
      {"no final line end", "[Language]\nLANGUAGE=" + japanese},
      {"a 512 KB line before", longLine + "[Language]\nLANGUAGE=" + japanese + "\n"},
  };
  for (const auto& [name, bytes] : files) {
    ASSERT_TRUE(WriteWholeFile(path_, bytes.data(), bytes.size()));
    EXPECT_EQ(ReadIniString(path_, "language", "language", "?"), japanese) << name;
  }
  EXPECT_EQ(ReadIniString(path_, "Other", "X", "?"), std::string(255, 'y'));

  const std::string broken = "[Language]\nLANGUAGE=Deu\xFFtsch\xC3\n";
  ASSERT_TRUE(WriteWholeFile(path_, broken.data(), broken.size()));
  EXPECT_EQ(ReadIniString(path_, "Language", "LANGUAGE", ""), "Deu\xEF\xBF\xBDtsch\xEF\xBF\xBD");
}

// The bytes this process has read so far (read(2) and its kin).
uint64_t BytesReadByThisProcess() {
  const std::string io = ReadWholeFile("/proc/self/io");
  const std::size_t at = io.find("rchar: ");
  return at == std::string::npos ? 0 : std::stoull(io.substr(at + 7));
}

// A language file of 200 MB in the folder cost every start 1.2 s and 520 MB
// while it was read whole for each of its keys: a lookup reads only as far as
// its key, and never past the first MiB.
TEST_F(IniFileTest, ALookupReadsAsFarAsItsKeyAndNeverPastTheFirstMiB) {
  const std::string head = "[Language]\nLANGUAGE=Zed\n[Filler]\n";
  ASSERT_TRUE(WriteWholeFile(path_, head.data(), head.size()));
  ASSERT_EQ(truncate(path_.c_str(), off_t{200} << 20), 0);  // a hole: no room taken
  if (BytesReadByThisProcess() == 0) GTEST_SKIP() << "no /proc/self/io here";
  const struct {
    const char* key;
    const char* expected;
    uint64_t mostRead;
  } cases[] = {
      {"LANGUAGE", "Zed", 64 << 10},
      {"LOCALE_ID", "?", (1 << 20) + (64 << 10)},  // missing: read to the limit
  };
  for (const auto& c : cases) {
    const uint64_t before = BytesReadByThisProcess();
    EXPECT_EQ(ReadIniString(path_, "Language", c.key, "?"), c.expected);
    // The second reading of /proc/self/io itself counts too.
    EXPECT_LE(BytesReadByThisProcess() - before, c.mostRead + 4096) << c.key;
  }

  // A key past the first MiB is not there; a file that large is not rewritten.
  std::string big = "[A]\nX=1\n" + std::string(1 << 20, ';') + "\n[B]\nY=2\n";
  ASSERT_TRUE(WriteWholeFile(path_, big.data(), big.size()));
  EXPECT_EQ(ReadIniString(path_, "A", "X", "?"), "1");
  EXPECT_EQ(ReadIniString(path_, "B", "Y", "?"), "?");
  EXPECT_FALSE(WriteIniString(path_, "A", "X", "3"));
  EXPECT_TRUE(ReadWholeFile(path_) == big);  // (not printed: a MiB of text)
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"vqx.ini"});
  // Exactly the limit is still read whole.
  big = "[A]\nX=1\n";
  big += std::string((1 << 20) - big.size() - 5, ';') + "\nY=2\n";
  ASSERT_EQ(big.size(), std::size_t{1} << 20);
  ASSERT_TRUE(WriteWholeFile(path_, big.data(), big.size()));
  EXPECT_EQ(ReadIniString(path_, "A", "Y", "?"), "2");
  EXPECT_TRUE(WriteIniString(path_, "A", "X", "3"));
}

TEST_F(IniFileTest, Utf16FileIsReadAndWrittenInItsOwnEncoding) {
  for (const bool le : {true, false}) {
    const std::string before = Utf16(u"[Setting]\r\nTheme=\u6D77\r\n", le);
    ASSERT_TRUE(WriteWholeFile(path_, before.data(), before.size()));
    EXPECT_EQ(ReadIniString(path_, "Setting", "Theme", ""), "\xE6\xB5\xB7");
    ASSERT_TRUE(WriteIniString(path_, "Setting", "Language", "English"));
    EXPECT_EQ(ReadWholeFile(path_),
              Utf16(u"[Setting]\r\nTheme=\u6D77\r\nLanguage=English\r\n", le));
    EXPECT_EQ(ReadIniString(path_, "Setting", "Language", ""), "English");
  }
}

// As `iconv -t UTF-16LE` (or BE) and old Mac editors leave a settings file:
// read as it is meant, and rewritten in its own form, never with UTF-8 lines
// appended.
TEST_F(IniFileTest, FilesWithoutAMarkOrWithCrLineEndsAreReadAndRewrittenInTheirForm) {
  const auto utf16 = [](std::u16string_view text, bool le) { return Utf16(text, le).substr(2); };
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"UTF-16LE", utf16(u"[Setting]\nZoomType=150\n", true),
       utf16(u"[Setting]\nZoomType=150\nTheme=dark\n", true)},
      {"UTF-16BE", utf16(u"[Setting]\nZoomType=150\n", false),
       utf16(u"[Setting]\nZoomType=150\nTheme=dark\n", false)},
      {"CR", "[Setting]\rZoomType=150\r", "[Setting]\rZoomType=150\rTheme=dark\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteWholeFile(path_, c.before.data(), c.before.size()));
    EXPECT_EQ(ReadIniInt(path_, "Setting", "ZoomType", 0), 150);
    ASSERT_TRUE(WriteIniString(path_, "Setting", "Theme", "dark"));
    EXPECT_EQ(ReadWholeFile(path_), c.after);
  }
  // A file of NUL bytes this reader cannot place (UTF-32) stays as it is.
  const std::string utf32("[\0\0\0S\0\0\0]\0\0\0\n\0\0\0", 16);
  ASSERT_TRUE(WriteWholeFile(path_, utf32.data(), utf32.size()));
  EXPECT_FALSE(WriteIniString(path_, "Setting", "Theme", "dark"));
  EXPECT_EQ(ReadWholeFile(path_), utf32);
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"vqx.ini"});
}

TEST_F(IniFileTest, WritesThroughASymlinkToItsTarget) {
  // As dotfile managers leave it: the settings file links into another folder.
  ASSERT_EQ(mkdir((dir_ / "dotfiles").c_str(), 0700), 0);
  const std::string target = dir_ / "dotfiles/vqx.ini";
  ASSERT_TRUE(WriteIniString(target, "Setting", "Theme", "old"));
  ASSERT_EQ(symlink("dotfiles/vqx.ini", path_.c_str()), 0);
  ASSERT_TRUE(WriteIniString(path_, "Setting", "Theme", "new"));
  struct stat st {};
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadWholeFile(target), "[Setting]\nTheme=new\n");
  EXPECT_EQ(ReadIniString(path_, "Setting", "Theme", ""), "new");
  EXPECT_EQ(TempDirNames(dir_ / "dotfiles"), std::vector<std::string>{"vqx.ini"});

  // A link whose target does not exist yet gets it created; a loop is refused.
  const std::string dangling = dir_ / "dangling.ini";
  ASSERT_EQ(symlink("dotfiles/new.ini", dangling.c_str()), 0);
  ASSERT_TRUE(WriteIniString(dangling, "Setting", "Theme", "x"));
  EXPECT_EQ(ReadWholeFile(dir_ / "dotfiles/new.ini"), "[Setting]\nTheme=x\n");
  const std::string loop = dir_ / "loop.ini";
  ASSERT_EQ(symlink("loop.ini", loop.c_str()), 0);
  EXPECT_FALSE(WriteIniString(loop, "Setting", "Theme", "x"));
}

TEST_F(IniFileTest, ReadOnlyFileIsAFailedWrite) {
  ASSERT_TRUE(WriteIniString(path_, "Setting", "Theme", "old"));
  ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
  // Also as root, who could replace it: the owner made it read-only on purpose.
  EXPECT_FALSE(WriteIniString(path_, "Setting", "Theme", "new"));
  EXPECT_EQ(ReadWholeFile(path_), "[Setting]\nTheme=old\n");
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"vqx.ini"});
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

// A name or value that is not UTF-8 (a folder name from a Latin-1 system)
// would read back as something else, and a UTF-16 file cannot hold it.
TEST_F(IniFileTest, BytesThatAreNotUtf8AreRefusedInEveryEncoding) {
  for (const bool le : {true, false}) {
    const std::string before = Utf16(u"[Setting]\r\nTheme=dark\r\n", le);
    ASSERT_TRUE(WriteWholeFile(path_, before.data(), before.size()));
    EXPECT_FALSE(WriteIniString(path_, "Setting", "Th\xE5me", "x"));
    EXPECT_FALSE(WriteIniString(path_, "Setting", "Theme", "bl\xE5"));
    EXPECT_EQ(ReadWholeFile(path_), before);
  }
  ASSERT_TRUE(WriteIniString(path_, "Setting", "Theme", "bl\xC3\xA5"));
  EXPECT_EQ(ReadIniString(path_, "Setting", "Theme", ""), "bl\xC3\xA5");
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
