/*
 * Checks the one-line system name that ComposeOsName builds from an OsFacts record. Most tests
 * fill the record by hand, so Windows versions can be checked on any machine: Nt gives a plain
 * workstation, With changes a copy of it, and the table pairs the result with the exact line
 * expected. The last two tests ask the running system and the build itself, and therefore compare
 * mainly the parts that can be known beforehand.
 */
#include "sysinfo/os_name.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <optional>
#include <string>

namespace vqx::sysinfo {
namespace {

// The baseline of the NT cases: product type 1 is a workstation, which 5.1 names "Professional".
// What is not set here keeps the defaults of OsFacts; the expected lines show these as x86 and no
// service pack.
OsFacts Nt(uint32_t major, uint32_t minor, uint32_t build) {
  OsFacts f;
  f.platform = PLATFORM_NT;
  f.extended = true;
  f.major = major;
  f.minor = minor;
  f.build = build;
  f.productType = 1;
  return f;
}

// Takes the facts by value, so a case can adjust its own copy inside the table and no case affects
// another.
template <typename Change>
OsFacts With(OsFacts f, Change change) {
  change(f);
  return f;
}

// The shell's version comes as text and as number separately, so that a case can make them
// disagree: the text "5.1.2700.2180" gives Media Center 2005 with 509 but plain Professional with
// 0.
OsFacts MediaCenterXp(const char* ehshell, int number) {
  return With(Nt(5, 1, 2600), [&](OsFacts& f) {
    f.csd = "Service Pack 2";
    f.mediaCenter = true;
    f.ehshellVersionText = ehshell;
    f.ehshellVersionNumber = number;
  });
}

TEST(OsNameTest, EveryFamilyAndEditionRule) {
  const struct {
    const char* what;
    OsFacts facts;
    const char* line;
  } cases[] = {
      {"XP SP3", With(Nt(5, 1, 2600), [](OsFacts& f) { f.csd = "Service Pack 3"; }),
       "Windows XP Professional SP3 [5.1 Build 2600] (x86)"},
      {"7 Ultimate SP1 x64",
       With(Nt(6, 1, 7601),
            [](OsFacts& f) {
              f.productInfo = 1;
              f.csd = "Service Pack 1";
              f.nativeArch = ARCH_AMD64;
            }),
       "Windows 7 Ultimate Edition SP1 [6.1 Build 7601] (x64)"},
      {"6.2 unlisted code: two spaces",
       With(Nt(6, 2, 9200),
            [](OsFacts& f) {
              // An edition code without a name leaves the edition empty, but the spaces on both
              // sides of it stay. Hence the two spaces before the bracket, which the expected line
              // must keep.
              f.productInfo = 0x30;
              f.nativeArch = ARCH_AMD64;
            }),
       "Windows NT 6.2  [6.2 Build 9200] (x64)"},
      {"5.2 workstation on x64",
       With(Nt(5, 2, 3790), [](OsFacts& f) { f.nativeArch = ARCH_AMD64; }),
       "Windows XP Professional [5.2 Build 3790] (x64)"},
      {"5.2 storage bit and another",
       With(Nt(5, 2, 3790),
            [](OsFacts& f) {
              f.productType = 3;
              // 0x2010 is 0x2000 plus 0x10. The storage name is expected for 0x2000 alone, as in
              // the next case, so the suite is compared as a whole here and not tested for one
              // bit.
              f.suite = 0x2010;
            }),
       "Windows Server 2003  [5.2 Build 3790] (x86)"},
      {"5.2 storage mask exactly",
       With(Nt(5, 2, 3790),
            [](OsFacts& f) {
              f.productType = 3;
              f.suite = 0x2000;
            }),
       "Windows Storage Server 2003  [5.2 Build 3790] (x86)"},
      {"5.2 R2 enterprise on IA64",
       With(Nt(5, 2, 3790),
            [](OsFacts& f) {
              f.productType = 3;
              // R2 comes from its own flag and stands before the edition, which the suite value
              // 0x2 still chooses.
              f.serverR2 = true;
              f.suite = 0x2;
              f.nativeArch = ARCH_IA64;
            }),
       "Windows Server 2003 R2 Enterprise Edition [5.2 Build 3790] (IA64)"},
      {"Media Center 2005", MediaCenterXp("5.1.2700.2180", 509),
       "Windows XP Media Center 2005 SP2 [5.1 Build 2600] (x86)"},
      {"Media Center 2002", MediaCenterXp("5.1.2600.1106", 509),
       "Windows XP Media Center 2002 SP2 [5.1 Build 2600] (x86)"},
      {"Media Center 2004", MediaCenterXp("5.1.2600.2180", 509),
       "Windows XP Media Center 2004 SP2 [5.1 Build 2600] (x86)"},
      {"Media Center shell of another release", MediaCenterXp("6.0.6000.16386", 600),
       "Windows XP Professional SP2 [5.1 Build 2600] (x86)"},
      {"Media Center shell without a version", MediaCenterXp("5.1.2700.2180", 0),
       "Windows XP Professional SP2 [5.1 Build 2600] (x86)"},
      {"Tablet PC", With(Nt(5, 1, 2600), [](OsFacts& f) { f.tabletPc = true; }),
       "Windows XP Tablet PC [5.1 Build 2600] (x86)"},
      {"XP Home", With(Nt(5, 1, 2600), [](OsFacts& f) { f.suite = 0x200; }),
       "Windows XP Home Edition [5.1 Build 2600] (x86)"},
      {"2000 DataCenter",
       With(Nt(5, 0, 2195),
            [](OsFacts& f) {
              f.productType = 3;
              // 0x82 is 0x80 plus 0x2, the value that gives Enterprise Edition in the 5.2 case
              // above. DataCenter is expected, so 0x80 has to take precedence when both bits are
              // set.
              f.suite = 0x82;
            }),
       "Windows 2000 DataCenter Server [5.0 Build 2195] (x86)"},
      {"2000 domain controller", With(Nt(5, 0, 2195), [](OsFacts& f) { f.productType = 2; }),
       "Windows 2000  [5.0 Build 2195] (x86)"},
      {"NT4 registry WinNT",
       With(Nt(4, 0, 1381),
            [](OsFacts& f) {
              // Without the extended facts the product type and suite are not available, and the
              // registry text decides between workstation and server.
              f.extended = false;
              f.productType = 0;
              f.registryProductType = "WinNT";
              f.csd = "Service Pack 6";
            }),
       "Windows NT4 Workstation SP6 [4.0 Build 1381] (x86)"},
      {"NT4 registry LanmanNT",
       With(Nt(4, 0, 1381),
            [](OsFacts& f) {
              // The product type stays 1 from Nt, yet a server is expected: once `extended` is
              // false the registry text must win over it.
              f.extended = false;
              f.registryProductType = "LanmanNT";
            }),
       "Windows NT4 Server [4.0 Build 1381] (x86)"},
      {"NT4 registry unreadable", With(Nt(4, 0, 1381), [](OsFacts& f) { f.extended = false; }),
       "Windows NT4  [4.0 Build 1381] (x86)"},
      {"NT 3.51", With(Nt(3, 51, 1057), [](OsFacts& f) { f.extended = false; }),
       "Windows NT3.51  [3.51 Build 1057] (x86)"},
      {"Vista server",
       With(Nt(6, 0, 6001),
            [](OsFacts& f) {
              f.productType = 3;
              // This code names the edition "Unlicensed" even though the product type says server;
              // the server type still chooses "Server 2008" as the family name.
              f.productInfo = 0xABCDABCD;
            }),
       "Windows Server 2008 Unlicensed [6.0 Build 6001] (x86)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ComposeOsName(c.facts), c.line) << c.what;
}

// The build number of this family can carry the version in its high word, and only the low word is
// shown: 0x040A08AE splits into 0x040A, which is 4.10, and 0x08AE, which is 2222. Builds also tell
// releases apart, as 1998 is plain Windows 98 and 2000 is SP1. A minor version outside the known
// ones falls back to "9x".
TEST(OsNameTest, The9xFamilyNamesByBuildWord) {
  const struct {
    uint32_t minor;
    uint32_t build;
    const char* line;
  } cases[] = {
      {10, 0x040A08AE, "Windows 98 SE [4.10 Build 2222]"},
      {10, 1998, "Windows 98 [4.10 Build 1998]"},
      {10, 2000, "Windows 98 SP1 [4.10 Build 2000]"},
      {0, 1111, "Windows 95 OSR2 [4.0 Build 1111]"},
      {0, 1212, "Windows 95 OSR2.1 [4.0 Build 1212]"},
      {0, 1214, "Windows 95 OSR2.5 [4.0 Build 1214]"},
      {0, 950, "Windows 95 [4.0 Build 950]"},
      {90, 3000, "Windows Me [4.90 Build 3000]"},
      {50, 1, "Windows 9x [4.50 Build 1]"},
  };
  for (const auto& c : cases) {
    OsFacts f;
    f.platform = PLATFORM_WIN9X;
    f.major = 4;
    f.minor = c.minor;
    f.build = c.build;
    f.csd = " A ";  // never shown in this family
    EXPECT_EQ(ComposeOsName(f), c.line);
  }
}

TEST(OsNameTest, LinuxNamesTheDistributionKernelAndArchitecture) {
  OsFacts f;
  f.platform = PLATFORM_LINUX;
  f.distribution = "Debian GNU/Linux 12 (bookworm)";
  f.kernelRelease = "6.1.0-18-amd64";
  f.machine = "x86_64";
  EXPECT_EQ(ComposeOsName(f), "Debian GNU/Linux 12 (bookworm) [Linux 6.1.0-18-amd64] (x64)");
  // With no distribution name the line starts with a plain "Linux", and the kernel still follows
  // in its bracket.
  f.distribution.clear();
  f.machine = "aarch64";
  EXPECT_EQ(ComposeOsName(f), "Linux [Linux 6.1.0-18-amd64] (arm64)");
}

// Names without a short form come back unchanged. "i786" is among them, so the x86 names are
// matched one by one and not by a pattern.
TEST(OsNameTest, ArchitectureNames) {
  const struct {
    const char* machine;
    const char* name;
  } cases[] = {{"x86_64", "x64"}, {"aarch64", "arm64"},   {"i686", "x86"},  {"i386", "x86"},
               {"armv7l", "arm"}, {"riscv64", "riscv64"}, {"i786", "i786"}, {"ppc64le", "ppc64le"}};
  for (const auto& c : cases) EXPECT_EQ(ArchitectureName(c.machine), c.name) << c.machine;
}

TEST(OsNameTest, ThisSystemsLineNamesItsKernelAndMachine) {
  struct utsname names {};
  ASSERT_EQ(uname(&names), 0);
  std::string line;
  ComposeOsName(line);
  // The distribution differs between machines, so just the end of the line is compared.
  const std::string tail =
      std::string(" [Linux ") + names.release + "] (" + ArchitectureName(names.machine) + ")";
  // Must stop the test on failure: with a shorter line the subtraction below would wrap around and
  // substr would throw.
  ASSERT_GT(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
}

TEST(OsNameTest, TheEditionNamesThisBuild) {
  const std::string edition = BuildEditionText();
  // Searching backwards from position 0 can match at the very start only, which makes this a
  // prefix test.
  EXPECT_EQ(edition.rfind("Linux - ", 0), 0u);
  EXPECT_EQ(edition.substr(edition.size() - 8), " - UTF-8");
#if defined(__x86_64__)
  // The architecture in the middle is fixed only for a known target, so the full text is compared
  // on x86-64 builds alone.
  EXPECT_EQ(edition, "Linux - x64 - UTF-8");
#endif
}

}  // namespace
}  // namespace vqx::sysinfo
