// The language files that ship beside the program. A translation fails quietly
// when it is wrong: a misspelt key or an empty value shows the English text, an
// id in another form never matches the user's locale, a value past the
// reader's limit is cut. So every shipped file is read here with a small
// reader of the test's own and held to the table of keys the program reads.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "i18n/program_texts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

struct LangKey {
  std::string_view section;
  std::string_view key;
};

// The keys of the program's first language files, which it reads as they are
// (a text missing from both files stays empty).
constexpr LangKey kFirstKeys[] = {
    {"Language", "LANGUAGE"},
    {"Language", "LOCALE_ID"},
    {"Menu", "FILE"},
    {"Menu", "EDIT"},
    {"Menu", "THEME"},
    {"Menu", "HELP"},
    {"Menu", "LANGUAGE"},
    {"Menu", "FILE_EXIT"},
    {"Menu", "EDIT_COPY"},
    {"Menu", "HELP_ABOUT"},
    {"Menu", "TEST_DATA"},
    {"Menu", "DEFAULT_RANDOM"},
    {"Menu", "ZOOM"},
    {"Menu", "AUTO"},
    {"Message", "STOP_BENCHMARK"},
    {"Message", "DISK_CAPACITY_ERROR"},
    {"Message", "DISK_CREATE_FILE_ERROR"},
    {"Message", "DISK_WRITE_ERROR"},
    {"Message", "DISK_READ_ERROR"},
    {"Title", "TEST_DRIVE"},
    {"Title", "TEST_SIZE"},
    {"Title", "TEST_NUMBER"},
    {"ABOUT", "WindowTitle"},
};

// Every section and key that the program reads from a language file: those
// above and the program's table of its later texts. A file holds each of them
// once, and nothing else.
const std::vector<LangKey>& KeysTheProgramReads() {
  static const std::vector<LangKey> keys = [] {
    std::vector<LangKey> all(std::begin(kFirstKeys), std::end(kFirstKeys));
    for (const vqx::i18n::ProgramText& text : vqx::i18n::PROGRAM_TEXTS) {
      all.push_back({text.section, text.key});
    }
    return all;
  }();
  return keys;
}

// Menu captions that share one menu, so their mnemonics must differ. The
// Language popup always carries the mnemonic L, whatever its text.
struct MenuGroup {
  std::string_view menu;
  std::vector<std::string_view> keys;
  std::u32string fixedMnemonics;
};
const MenuGroup kMenuGroups[] = {
    {"the menu bar", {"FILE", "EDIT", "THEME", "HELP"}, U"l"},
    {"the File menu", {"TEST_DATA", "IO_CACHED", "IO_DIRECT", "FILE_SAVE_IMAGE", "FILE_EXIT"}, U""},
    {"the Help menu", {"HELP", "HELP_ABOUT"}, U""},
    {"the Edit menu", {"EDIT_COPY", "EDIT_DETAILS", "EDIT_HISTORY"}, U""},
};

// The reader keeps at most this many characters of a value.
constexpr std::size_t kMaxValueChars = 255;

fs::path LanguageFolder() {
  return fs::path(VQX_SOURCE_DIR) / "VqxResource" / "language";
}

// Paths as strings: the test framework prints its parameters, and a path
// would be printed as the range of its own elements.
std::vector<std::string> ShippedFiles() {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(LanguageFolder(), error)) {
    if (entry.is_regular_file() && entry.path().extension() == ".lang") {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF);
// badOffset names the first byte that is not.
struct Decoded {
  std::u32string text;
  std::optional<std::size_t> badOffset;
};

Decoded DecodeUtf8(std::string_view bytes) {
  Decoded out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC0 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF8 ? 4
                                                             : 0;
    if (length == 0 || i + length > bytes.size()) {
      out.badOffset = i;
      return out;
    }
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) {
        out.badOffset = i;
        return out;
      }
      code = (code << 6) | (next & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
      out.badOffset = i;
      return out;
    }
    out.text.push_back(code);
    i += length;
  }
  return out;
}

std::string Lower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

struct Entry {
  std::string section;
  std::string key;
  std::string value;
  int line = 0;
};

struct LangFile {
  std::vector<Entry> entries;
  std::vector<std::string> problems;

  // The value of section/key, matched without regard to case as the program does.
  const Entry* Find(std::string_view section, std::string_view key) const {
    for (const Entry& entry : entries) {
      if (Lower(entry.section) == Lower(section) && Lower(entry.key) == Lower(key)) return &entry;
    }
    return nullptr;
  }
};

// The file as INI text: sections, key=value entries and ';' or '#' comments.
// Any other line would be skipped by the program, and a text on it lost.
LangFile Parse(std::string_view bytes) {
  LangFile file;
  if (const auto bad = DecodeUtf8(bytes).badOffset) {
    file.problems.push_back("not valid UTF-8 at byte " + std::to_string(*bad));
    return file;
  }
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::string section;
  int number = 0;
  while (!bytes.empty()) {
    ++number;
    const std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    const std::string where = "line " + std::to_string(number) + ": ";
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') file.problems.push_back(where + "section without its ']'");
      section = Trim(line.substr(1, line.size() - 2));
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || Trim(line.substr(0, eq)).empty()) {
      file.problems.push_back(where + "neither a section, a key=value entry nor a comment");
      continue;
    }
    if (section.empty()) {
      file.problems.push_back(where + "entry before the first section");
      continue;
    }
    std::string_view value = Trim(line.substr(eq + 1));
    // The program drops one pair of surrounding double quotes.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    file.entries.push_back(
        {section, std::string(Trim(line.substr(0, eq))), std::string(value), number});
  }
  return file;
}

std::string Name(std::string_view section, std::string_view key) {
  return "[" + std::string(section) + "] " + std::string(key);
}

void CheckKeys(const LangFile& file, std::vector<std::string>& problems) {
  std::set<std::string> seen;
  for (const Entry& entry : file.entries) {
    const std::string name = Name(entry.section, entry.key);
    const std::string where = "line " + std::to_string(entry.line) + ": ";
    if (!seen.insert(Lower(name)).second) problems.push_back(where + name + " given twice");
    const bool read = std::any_of(
        KeysTheProgramReads().begin(), KeysTheProgramReads().end(), [&](const LangKey& k) {
          return Lower(k.section) == Lower(entry.section) && Lower(k.key) == Lower(entry.key);
        });
    if (!read) problems.push_back(where + name + " is no key the program reads");
    if (entry.value.empty()) problems.push_back(where + name + " is empty");
    const std::size_t chars = DecodeUtf8(entry.value).text.size();
    if (chars > kMaxValueChars) {
      problems.push_back(where + name + " has " + std::to_string(chars) +
                         " characters; the program reads only " + std::to_string(kMaxValueChars));
    }
  }
  for (const LangKey& k : KeysTheProgramReads()) {
    if (file.Find(k.section, k.key) == nullptr)
      problems.push_back("missing " + Name(k.section, k.key));
  }
}

// The %1 ... %9 of a text, each once, in order of their numbers.
std::string Placeholders(std::string_view text) {
  std::set<char> digits;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') digits.insert(text[i + 1]);
  }
  std::string out;
  for (const char digit : digits) out += std::string(out.empty() ? "" : " ") + "%" + digit;
  return out;
}

// What the program fills in must have its place in every translation: a
// missing %1 would drop the path from a message.
void CheckPlaceholders(const LangFile& file, std::vector<std::string>& problems) {
  for (const vqx::i18n::ProgramText& text : vqx::i18n::PROGRAM_TEXTS) {
    const Entry* entry = file.Find(text.section, text.key);
    if (entry == nullptr) continue;
    const std::string wanted = Placeholders(text.english);
    const std::string found = Placeholders(entry->value);
    if (found != wanted) {
      problems.push_back(Name(text.section, text.key) + " holds \"" + found + "\" where \"" +
                         wanted + "\" belong");
    }
  }
}

std::string IdText(unsigned id) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", id);
  return text;
}

bool IsUpperHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The ids of a "LOCALE_ID" value that have the one form the program matches,
// "0x" and four upper-case hexadecimal digits; the others become problems.
std::vector<unsigned> LocaleIds(std::string_view value, std::vector<std::string>& problems) {
  std::vector<unsigned> ids;
  while (true) {
    const std::size_t comma = value.find(',');
    const std::string_view id = Trim(value.substr(0, comma));
    const bool exact = id.size() == 6 && id.substr(0, 2) == "0x" &&
                       std::all_of(id.begin() + 2, id.end(), IsUpperHex);
    if (exact) {
      ids.push_back(static_cast<unsigned>(std::stoul(std::string(id.substr(2)), nullptr, 16)));
    } else {
      problems.push_back("locale id \"" + std::string(id) +
                         "\" is not of the form 0x and four upper-case hex digits");
    }
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return ids;
}

// The program takes the primary language from the first id only, so an id of
// another language in the list would be matched exactly but never as a fallback.
void CheckLocaleIds(const LangFile& file, std::vector<std::string>& problems) {
  const Entry* entry = file.Find("Language", "LOCALE_ID");
  if (entry == nullptr || entry->value.empty()) return;
  const std::vector<unsigned> ids = LocaleIds(entry->value, problems);
  for (const unsigned id : ids) {
    if ((id & 0x3FF) != (ids.front() & 0x3FF)) {
      problems.push_back("locale id " + IdText(id) +
                         " is of another primary language than the first id");
    }
  }
}

char32_t Fold(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // Latin-1 capitals
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;             // Cyrillic capitals
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

// The characters that '&' marks in a caption ("&&" is an ampersand itself).
std::u32string Mnemonics(std::string_view caption, bool& dangling) {
  const std::u32string text = DecodeUtf8(caption).text;
  std::u32string marks;
  dangling = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != U'&') continue;
    if (i + 1 == text.size() || text[i + 1] == U' ') {
      dangling = true;
    } else if (text[i + 1] != U'&') {
      marks.push_back(Fold(text[i + 1]));
    }
    ++i;
  }
  return marks;
}

void CheckMnemonics(const LangFile& file, std::vector<std::string>& problems) {
  for (const Entry& entry : file.entries) {
    if (Lower(entry.section) != "menu") continue;
    bool dangling = false;
    const std::u32string marks = Mnemonics(entry.value, dangling);
    const std::string name = Name(entry.section, entry.key);
    if (dangling) problems.push_back(name + " has an '&' that marks no character");
    if (Lower(entry.key) == "language") {
      // Without the word "Language" the program appends "(&Language)" to the text.
      if (entry.value.find("Language") == std::string::npos && !marks.empty()) {
        problems.push_back(name + " carries a mnemonic besides the L the program adds");
      }
    } else if (marks.size() != 1) {
      problems.push_back(name + " has " + std::to_string(marks.size()) + " mnemonics, not one");
    }
  }
  for (const MenuGroup& group : kMenuGroups) {
    std::u32string taken = group.fixedMnemonics;
    for (const std::string_view key : group.keys) {
      const Entry* entry = file.Find("Menu", key);
      if (entry == nullptr) continue;
      bool dangling = false;
      for (const char32_t mark : Mnemonics(entry->value, dangling)) {
        if (taken.find(mark) != std::u32string::npos) {
          problems.push_back("[Menu] " + std::string(key) + " repeats a mnemonic of " +
                             std::string(group.menu));
        }
        taken.push_back(mark);
      }
    }
  }
}

std::vector<std::string> Problems(std::string_view bytes) {
  const LangFile file = Parse(bytes);
  std::vector<std::string> problems = file.problems;
  if (!problems.empty()) return problems;
  CheckKeys(file, problems);
  CheckPlaceholders(file, problems);
  CheckLocaleIds(file, problems);
  CheckMnemonics(file, problems);
  return problems;
}

// Ids that two files claim: the program would pick whichever is listed later,
// so one of the two translations could never be chosen by locale.
std::vector<std::string> SharedLocaleIds(
    const std::vector<std::pair<std::string, std::string>>& stemAndLocaleIds) {
  std::map<unsigned, std::string> owner;
  std::vector<std::string> problems;
  for (const auto& [stem, value] : stemAndLocaleIds) {
    std::vector<std::string> ignored;
    for (const unsigned id : LocaleIds(value, ignored)) {
      const auto [at, added] = owner.emplace(id, stem);
      if (!added && at->second != stem) {
        problems.push_back(IdText(id) + " is in " + at->second + " and " + stem);
      }
    }
  }
  return problems;
}

std::string Stem(const std::string& path) {
  return fs::path(path).stem().string();
}

class ShippedLanguageFile : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedLanguageFile, HoldsEveryTextTheProgramReadsAndNothingElse) {
  EXPECT_THAT(Problems(ReadBytes(GetParam())), IsEmpty()) << GetParam();
}

// Test names are the stems, with what a test name may not hold replaced.
std::string TestName(const ::testing::TestParamInfo<std::string>& file) {
  std::string name = Stem(file.param);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLanguageFile, ::testing::ValuesIn(ShippedFiles()),
                         TestName);

TEST(ShippedLanguageFiles, NoLocaleIdIsClaimedByTwoFiles) {
  std::vector<std::pair<std::string, std::string>> ids;
  for (const std::string& path : ShippedFiles()) {
    const LangFile file = Parse(ReadBytes(path));
    if (const Entry* entry = file.Find("Language", "LOCALE_ID")) {
      ids.emplace_back(Stem(path), entry->value);
    }
  }
  EXPECT_THAT(SharedLocaleIds(ids), IsEmpty());
}

// The stems are what users' settings store, so a renamed file loses their choice.
TEST(ShippedLanguageFiles, EveryTranslationShipsUnderItsStem) {
  std::set<std::string> stems;
  for (const std::string& path : ShippedFiles()) stems.insert(Stem(path));
  for (const char* stem : {"English", "Japanese", "German", "French", "Spanish", "Italian",
                           "PortugueseBrazil", "Russian", "ChineseSimplified", "Korean"}) {
    EXPECT_TRUE(stems.count(stem)) << stem << ".lang is missing from " << LanguageFolder();
  }
}

// The window reads a text by section and key only for the first keys; every
// other text goes through a Text of i18n::PROGRAM_TEXTS, so that no key can be
// read that the files above are not held to.
TEST(ShippedLanguageFiles, TheWindowLooksUpNoKeyOutsideTheTables) {
  const std::regex call(R"re(GetLangText\(([^()]*)\))re");
  const std::regex pair(R"re(\s*"([^"]*)"\s*,\s*"([^"]*)"\s*)re");
  std::vector<std::string> problems;
  const fs::path source = fs::path(VQX_SOURCE_DIR) / "src";
  for (const auto& file : fs::recursive_directory_iterator(source)) {
    const std::string extension = file.path().extension().string();
    if (!file.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
    const std::string text = ReadBytes(file.path().string());
    const std::string where = fs::relative(file.path(), source).string() + ": GetLangText(";
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call);
         it != std::sregex_iterator(); ++it) {
      const std::string args = (*it)[1];
      if (args.rfind("const ", 0) == 0 || args.rfind("i18n::Text ", 0) == 0) continue;  // its own
      std::smatch named;
      if (std::regex_match(args, named, pair)) {
        const bool first = std::any_of(std::begin(kFirstKeys), std::end(kFirstKeys),
                                       [&](const LangKey& k) {
                                         return k.section == named[1].str() && k.key == named[2].str();
                                       });
        if (!first) problems.push_back(where + args + "): not a first key; add a Text");
      } else if (args.find(',') != std::string::npos) {
        problems.push_back(where + args + "): a key of its own making; add a Text");
      }
    }
  }
  EXPECT_THAT(problems, IsEmpty());
}

// The checks themselves, on the English file with one fault put in.
struct Fault {
  const char* what;
  std::string from;
  std::string to;
  const char* problem;
};

void PrintTo(const Fault& fault, std::ostream* out) {
  *out << fault.what;
}

class FaultyLanguageFile : public ::testing::TestWithParam<Fault> {};

TEST_P(FaultyLanguageFile, IsReported) {
  const std::string english = ReadBytes((LanguageFolder() / "English.lang").string());
  ASSERT_THAT(Problems(english), IsEmpty());
  const Fault& fault = GetParam();
  const std::size_t at = english.find(fault.from);
  ASSERT_NE(at, std::string::npos) << fault.from;
  std::string faulty = english;
  faulty.replace(at, fault.from.size(), fault.to);
  const std::vector<std::string> problems = Problems(faulty);
  EXPECT_THAT(problems, ::testing::Contains(HasSubstr(fault.problem))) << fault.what;
}

INSTANTIATE_TEST_SUITE_P(
    Checks, FaultyLanguageFile,
    ::testing::Values(
        Fault{"a missing key", "TEST_SIZE=Size of the test file\n", "",
              "missing [Title] TEST_SIZE"},
        Fault{"a missing text of the program's table", "IO_DIRECT=Direct &I/O\n", "",
              "missing [Menu] IO_DIRECT"},
        Fault{"an empty text of the program's table", "MIN=min", "MIN=", "[Details] MIN is empty"},
        Fault{"a lost placeholder", "multiples of %1 bytes: %2", "multiples of %1 bytes",
              "[Message] DIRECT_IO_ALIGNMENT holds \"%1\" where \"%1 %2\" belong"},
        Fault{"a placeholder the program does not fill", "Invalid test size.",
              "Invalid test size %1.", "TEST_SIZE_INVALID holds \"%1\" where \"\" belong"},
        Fault{"a misspelt key", "HELP_ABOUT=", "HELP_ABUOT=", "[Menu] HELP_ABUOT is no key"},
        Fault{"a key in the wrong section", "[Title]\n", "[Titles]\n", "[Titles] TEST_DRIVE"},
        Fault{"an empty value", "EDIT=&Edit", "EDIT=", "[Menu] EDIT is empty"},
        Fault{"quotes around nothing", "EDIT=&Edit", "EDIT=\"\"", "[Menu] EDIT is empty"},
        Fault{"a key given twice", "AUTO=&Automatic\n", "AUTO=&Automatic\nauto=&Auto\n",
              "given twice"},
        Fault{"a value the reader cuts", "DISK_READ_ERROR=Reading the test file failed.",
              "DISK_READ_ERROR=" + std::string(256, 'x'), "256 characters"},
        Fault{"a lower-case id", "0x0409,", "0x040c,", "\"0x040c\" is not of the form"},
        Fault{"an id without 0x", "0x0809,", "0809,", "\"0809\" is not of the form"},
        Fault{"an id of another language", "0x0809,", "0x0407,", "another primary language"},
        Fault{"invalid UTF-8", "LANGUAGE=English", "LANGUAGE=Engl\xC3(sh", "not valid UTF-8"},
        Fault{"an overlong UTF-8 form", "LANGUAGE=English", "LANGUAGE=\xC0\xAF", "not valid UTF-8"},
        Fault{"a line that is no entry", "[Title]\n", "[Title]\nTEST_DRIVE Drive\n",
              "neither a section"},
        Fault{"a caption without mnemonic", "E&xit", "Exit", "[Menu] FILE_EXIT has 0 mnemonics"},
        Fault{"two mnemonics in the File menu", "E&xit", "&Done", "repeats a mnemonic of the File"},
        Fault{"a bar mnemonic taken by Language", "THEME=&Theme", "THEME=&Look",
              "repeats a mnemonic of the menu bar"},
        Fault{"a mnemonic of its own in the Language caption", "LANGUAGE=&Language",
              "LANGUAGE=&Sprache", "besides the L"}));

TEST(SharedLocaleIds, NamesTheIdAndBothFiles) {
  EXPECT_THAT(SharedLocaleIds({{"Deutsch", "0x0407"}, {"German", "0x0807, 0x0407"}}),
              ::testing::ElementsAre("0x0407 is in Deutsch and German"));
  EXPECT_THAT(SharedLocaleIds({{"Deutsch", "0x0407"}, {"Swiss", "0x0807"}}), IsEmpty());
}

}  // namespace
