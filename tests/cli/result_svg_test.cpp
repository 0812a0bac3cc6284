// vqx-cli --svg: the picture's text, its values, and every failure to write
// it said with nothing left behind.

#include "cli/result_svg.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "run_process.h"
#include "support/fault_fs.h"

namespace vqx::cli {
namespace {

namespace fs = std::filesystem;
const std::string CLI = VQX_CLI_PATH;

TEST(XmlText, EscapesMarkupAndDropsWhatXmlCannotHold) {
  struct Case {
    const char* why;
    std::string text;
    std::string xml;
  };
  const Case cases[] = {
      {"markup", "a<b>&\"c\"'d'", "a&lt;b&gt;&amp;&quot;c&quot;&apos;d&apos;"},
      {"a closing tag cannot end the element", "</text></svg>", "&lt;/text&gt;&lt;/svg&gt;"},
      {"line breaks and tabs as spaces", "one\ntwo\r\tthree", "one two  three"},
      {"control characters dropped", std::string("a\x01\x1b[31mb\x7f", 9), "a[31mb"},
      {"a NUL dropped", std::string("a\0b", 3), "ab"},
      {"UTF-8 kept", "ünï 日本 \xF0\x9F\x98\x80", "ünï 日本 \xF0\x9F\x98\x80"},
      {"bad bytes as U+FFFD", "a\xC3(\xFF", "a\xEF\xBF\xBD(\xEF\xBF\xBD"},
      {"a surrogate as U+FFFD per byte", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"U+FFFE is no XML character", "x\xEF\xBF\xBEy", "xy"},
  };
  for (const Case& c : cases) EXPECT_EQ(XmlText(c.text), c.xml) << c.why;
}

// The group of one score: its id, the exact value as its title, the figure.
std::string ScoreGroupStart(const char* id, const std::string& title) {
  return std::string("<g id=\"") + id + "\"><title>" + title + "</title>";
}

TEST(ResultSvg, EachScoreSitsInItsElementWithItsExactValueAndThePagesFigure) {
  RunSummary summary;
  summary.options.comment = "</text><script>alert(1)</script>";
  summary.capacity = "C: 8.0% (20.2/252.0 GB)";
  summary.location = "/home/ann & co";
  summary.os = "Debian GNU/Linux 12 (bookworm)";
  summary.scores = {1234.5678, 987.65, 0.1234, 45.678, 12345.9, 150000.0, 0.0, 7.0};
  const std::string svg = ResultSvg(summary);
  const struct {
    const char* id;
    const char* title;
    const char* figure;
  } expected[] = {
      {"SequentialRead", "1234.568 MB/s", ">1234<"},
      {"SequentialWrite", "987.650 MB/s", ">987.6<"},
      {"RandomRead512KB", "0.123 MB/s", ">0.123<"},
      {"RandomWrite512KB", "45.678 MB/s", ">45.68<"},
      {"RandomRead4KB", "12345.900 MB/s [3014135.7 IOPS]", ">12345<"},
      {"RandomWrite4KB", "150000.000 MB/s [36621093.8 IOPS]", ">99999<"},
      {"RandomRead4KB32QD", "0.000 MB/s [0.0 IOPS]", ">0.000<"},
      {"RandomWrite4KB32QD", "7.000 MB/s [1709.0 IOPS]", ">7.000<"},
  };
  for (const auto& e : expected) {
    const std::size_t at = svg.find(ScoreGroupStart(e.id, e.title));
    ASSERT_NE(at, std::string::npos) << e.id << "\n" << svg;
    const std::size_t end = svg.find("</g>", at);
    EXPECT_NE(svg.substr(at, end - at).find(e.figure), std::string::npos) << e.id;
  }
  EXPECT_NE(svg.find("&lt;/text&gt;&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_NE(svg.find("in /home/ann &amp; co"), std::string::npos);
  EXPECT_NE(svg.find(">C: 8.0% (20.2/252.0 GB)<"), std::string::npos);
}

std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class SvgOptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vqx-svg-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    fs::create_directories(dir_ / "run");
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  testing::ProcessResult Run(const std::string& svg) {
    testing::ProcessOptions options;
    options.timeoutMs = 60000;
    return testing::RunProcess(CLI,
                               {"--test", "seq", "--size", "8", "--passes", "1", "--pass-ms",
                                "100", "--dir", (dir_ / "run").string(), "--svg", svg},
                               options);
  }
  fs::path dir_;
};

TEST_F(SvgOptionTest, AMissingFolderIsRefusedBeforeTheRun) {
  const std::string svg = (dir_ / "no such folder" / "r.svg").string();
  const auto r = Run(svg);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "vqx-cli: the picture cannot be written\nvqx-cli: No such file or directory: " +
                       (dir_ / "no such folder").string() + "\n");
  EXPECT_TRUE(r.out.empty());
}

// Read-only (a read-only tmpfs for root, who may write anywhere) or full
// (the fault file system's full disk): the run's results are printed, the
// failure said with its reason, and no file, not even a temporary one, stays.
TEST_F(SvgOptionTest, AnUnwritableOrFullFolderLeavesNothing) {
  struct Target {
    std::string folder;
    std::string reason;
  };
  std::vector<Target> targets;
  const fs::path readOnly = dir_ / "read-only";
  fs::create_directories(readOnly);
  bool mounted = false;
  if (geteuid() == 0) {
    mounted = mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (mounted) targets.push_back({readOnly.string(), "Read-only file system"});
  } else {
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    targets.push_back({readOnly.string(), "Permission denied"});
  }
  vqx::testing::FaultFs faultFs;
  if (faultFs.Mounted() && faultFs.Command("enospc 1024")) {
    targets.push_back({faultFs.Mount(), "No space left on device"});
  }
  if (targets.empty()) GTEST_SKIP() << "neither a read-only tmpfs nor FUSE here";
  for (const Target& t : targets) {
    const std::string svg = t.folder + "/result.svg";
    const auto r = Run(svg);
    EXPECT_EQ(r.exitCode, 1) << t.folder;
    EXPECT_NE(r.out.find("Sequential 1MiB"), std::string::npos) << "the results come first";
    EXPECT_NE(r.err.find("vqx-cli: the picture could not be written\nvqx-cli: " + t.reason +
                         ": " + svg + "\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Entries(t.folder), std::vector<std::string>{}) << t.folder;
  }
  if (mounted) umount2(readOnly.c_str(), MNT_DETACH);
}

TEST_F(SvgOptionTest, AnOlderPictureIsReplacedWhole) {
  const fs::path svg = dir_ / "result.svg";
  std::ofstream(svg) << "old";
  const auto r = Run(svg.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string text = Contents(svg);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("</svg>\n"), std::string::npos);
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"result.svg", "run"}));
  EXPECT_EQ(Entries(dir_ / "run"), std::vector<std::string>{}) << "the run cleaned up";
}

}  // namespace
}  // namespace vqx::cli
