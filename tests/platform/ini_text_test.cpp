#include "platform/linux/ini_text.h"

#include <gtest/gtest.h>

namespace vqx::platform::linux_detail {
namespace {

// A file cut after the CR of its last CR LF: adding a key after that line
// must not turn the CR into part of its value.
TEST(IniTextLineEnds, AKeyAddedAfterALastLineEndingInALoneCrLeavesThatValueAlone) {
  const struct {
    const char* text;
    const char* section;
  } cases[] = {
      {"[Setting]\r\nLanguage=\"Deutsch\"\r", "Setting"},  // added to the section
      {"[Setting]\r\nLanguage=\"Deutsch\"\r", "Other"},    // a new section appended
  };
  for (const auto& c : cases) {
    const std::string updated = SetIniValue(c.text, c.section, "Theme", "dark");
    EXPECT_EQ(FindIniValue(updated, "Setting", "Language"), "Deutsch") << c.section;
    EXPECT_EQ(FindIniValue(updated, c.section, "Theme"), "dark") << c.section;
    EXPECT_EQ(updated.find("\r\r"), std::string::npos) << c.section;
  }
}


// UTF-16 of "[Setting]\nZoomType=150\n" as iconv writes it: no byte order mark.
std::string Utf16WithoutMark(std::u16string_view text, bool littleEndian) {
  std::string out;
  for (char16_t u : text) {
    const char hi = static_cast<char>(u >> 8);
    const char lo = static_cast<char>(u & 0xFF);
    out += littleEndian ? lo : hi;
    out += littleEndian ? hi : lo;
  }
  return out;
}

TEST(IniTextEncodings, Utf16WithoutAMarkIsReadAndWrittenBackWithoutOne) {
  for (const bool le : {true, false}) {
    SCOPED_TRACE(le ? "LE" : "BE");
    const std::string bytes = Utf16WithoutMark(u"[Setting]\nZoomType=150\n", le);
    const IniDocument doc = DecodeIni(bytes);
    EXPECT_EQ(doc.encoding, le ? IniEncoding::Utf16LE : IniEncoding::Utf16BE);
    EXPECT_FALSE(doc.mark);
    EXPECT_EQ(doc.text, "[Setting]\nZoomType=150\n");
    EXPECT_TRUE(IniRewritable(doc));
    EXPECT_EQ(EncodeIni(doc.text, doc.encoding, doc.mark), bytes);
  }
}

// The first code point that needs two UTF-16 units, and the last one that
// needs one and two, each way.
TEST(IniTextEncodings, CodePointsAtTheSurrogateBoundariesCrossUtf16Exactly) {
  const struct {
    const char* utf8;
    std::u16string utf16;
  } cases[] = {
      {"\xEF\xBF\xBF", u"\xFFFF"},              // U+FFFF: one unit
      {"\xF0\x90\x80\x80", u"\xD800\xDC00"},      // U+10000: the first pair
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},      // U+10FFFF: the last pair
  };
  for (const auto& c : cases) {
    for (const bool le : {true, false}) {
      const IniEncoding encoding = le ? IniEncoding::Utf16LE : IniEncoding::Utf16BE;
      const std::string bytes = Utf16WithoutMark(u"\xFEFF" + c.utf16, le);
      EXPECT_EQ(EncodeIni(c.utf8, encoding), bytes) << c.utf8;
      EXPECT_EQ(DecodeIni(bytes).text, c.utf8);
    }
  }
}

// Text that is neither UTF-8 nor UTF-16 this reader recognises (UTF-16 that
// starts with a character from U+0100 on, UTF-32) holds NUL bytes: lines of
// UTF-8 written into it would corrupt it.
TEST(IniTextEncodings, TextWithNulBytesIsNotRewritable) {
  const std::string utf16StartingWithCjk = Utf16WithoutMark(u"\x65E5=1\n[Setting]\n", true);
  const std::string utf32(std::string("[\0\0\0S\0\0\0]\0\0\0\n\0\0\0", 16));
  for (const std::string& bytes : {utf16StartingWithCjk, utf32}) {
    EXPECT_FALSE(IniRewritable(DecodeIni(bytes)));
  }
  EXPECT_TRUE(IniRewritable(DecodeIni("[Setting]\r\nTheme=dark\r\n")));
}

// Files of old Mac editors end their lines in a lone CR: each is a line, and
// what a write adds ends the same way.
TEST(IniTextLineEnds, LoneCrEndsALineAndNewLinesUseIt) {
  const std::string text = "[Setting]\rZoomType=150\r[Other]\rTheme=x\r";
  EXPECT_EQ(FindIniValue(text, "Setting", "ZoomType"), "150");
  EXPECT_EQ(FindIniValue(text, "Setting", "Theme"), std::nullopt);
  EXPECT_EQ(SetIniValue(text, "Setting", "Theme", "dark"),
            "[Setting]\rZoomType=150\rTheme=dark\r[Other]\rTheme=x\r");
  EXPECT_EQ(SetIniValue(text, "Setting", "ZoomType", "200"),
            "[Setting]\rZoomType=200\r[Other]\rTheme=x\r");
  EXPECT_EQ(SetIniValue("[Other]\rTheme=x\r", "Setting", "Theme", "dark"),
            "[Other]\rTheme=x\r[Setting]\rTheme=dark\r");
  // A CR LF file keeps CR LF.
  EXPECT_EQ(SetIniValue("[Setting]\r\nA=1\r\n", "Setting", "B", "2"),
            "[Setting]\r\nA=1\r\nB=2\r\n");
}

}  // namespace
}  // namespace vqx::platform::linux_detail
