/*
 * Composes a one-line description of an operating system from an OsFacts record, choosing by its
 * platform field between a 9x line, an NT line and a Linux line. The NT line joins a name, an
 * edition, a service pack and a version tail, each worked out separately from the same facts.
 * SystemOsFacts fills a record for the running machine and marks it as Linux, so the Windows
 * branches serve records filled elsewhere. ArchitectureName shortens machine names both for the
 * Linux line and for the build's own text.
 */
#include "sysinfo/os_name.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <utility>

#include "platform/system_facts.h"

namespace vqx::sysinfo {
namespace {

// The architecture this program was built for, under its uname name.
#if defined(__x86_64__)
constexpr const char* BUILD_MACHINE = "x86_64";
#elif defined(__aarch64__)
constexpr const char* BUILD_MACHINE = "aarch64";
#elif defined(__i386__)
constexpr const char* BUILD_MACHINE = "i686";
#elif defined(__arm__)
constexpr const char* BUILD_MACHINE = "armv7l";
#elif defined(__riscv) && __riscv_xlen == 64
constexpr const char* BUILD_MACHINE = "riscv64";
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
constexpr const char* BUILD_MACHINE = "ppc64le";
#elif defined(__s390x__)
constexpr const char* BUILD_MACHINE = "s390x";
#else
// ArchitectureName passes this through unchanged, so the build text then reads "Linux - unknown -
// UTF-8".
constexpr const char* BUILD_MACHINE = "unknown";
#endif

// Editions by product type code.
constexpr std::array<std::pair<uint32_t, const char*>, 29> PRODUCT_EDITIONS = {{
    {1, "Ultimate Edition"},
    {2, "Home Basic Edition"},
    {3, "Home Premium Edition"},
    {4, "Enterprise Edition"},
    {5, "Home Basic Edition N"},
    {6, "Business Edition"},
    {7, "Server Standard Edition (full installation)"},
    {8, "Datacenter Edition (Full installation)"},
    {9, "Small Business Server"},
    {10, "Enterprise Edition (Full installation)"},
    {11, "Starter Edition"},
    {12, "Datacenter Edition (Server Core installation)"},
    {13, "Server Standard Edition (core installation)"},
    {14, "Enterprise Edition (Server Core installation)"},
    {15, "Datacenter Enterprise Edition for Itanium-based Systems"},
    {16, "Business Edition N"},
    {17, "Web Server Edition"},
    {18, "Cluster Server Edition"},
    {19, "Home Server Edition"},
    {20, "Storage Server Express Edition"},
    {21, "Storage Server Standard Edition"},
    {22, "Storage Server Workgroup Edition"},
    {23, "Storage Server Enterprise Edition"},
    {24, "Server for Small Business Edition"},
    {25, "Small Business Server Premium Edition"},
    {26, "Home Premium Edition N"},
    {27, "Enterprise Edition N"},
    {28, "Ultimate Edition N"},
    {0xABCDABCD, "Unlicensed"},
}};

// Suite mask bits.
constexpr uint16_t SUITE_ENTERPRISE = 0x2;
constexpr uint16_t SUITE_DATACENTER = 0x80;
constexpr uint16_t SUITE_PERSONAL = 0x200;
constexpr uint16_t SUITE_BLADE = 0x400;
constexpr uint16_t SUITE_STORAGE_SERVER = 0x2000;

constexpr uint8_t WORKSTATION = 1;
constexpr uint8_t SERVER = 3;

// The result is cut at 63 characters, which is ample for the one or two numbers passed here. The
// values go through C varargs, so each must match its conversion in the format.
std::string Format(const char* format, auto... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string Version(const OsFacts& f) {
  return Format("%u.%u", f.major, f.minor);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again. `from` must not be empty: it would match at every position and the loop
  // would not end.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string Name9x(const OsFacts& f) {
  // Only the low 16 bits are the build, since Windows 9x puts the major and minor version in the
  // high word. For example, 0x040A08AE leaves 0x08AE, which is 2222 and with minor 10 means
  // Windows 98 SE.
  const uint32_t build = f.build & 0xFFFF;
  switch (f.minor) {
    case 0:
      // Tested from the highest build down, because 1214 would also pass the test for 1212.
      if (build >= 1214) return "Windows 95 OSR2.5";
      if (build >= 1212) return "Windows 95 OSR2.1";
      if (build == 1111) return "Windows 95 OSR2";
      return "Windows 95";
    case 10:
      if (build >= 2222) return "Windows 98 SE";
      if (build >= 2000) return "Windows 98 SP1";
      return "Windows 98";
    case 90:
      return "Windows Me";
    default:
      return "Windows 9x";
  }
}

std::string NameNt(const OsFacts& f) {
  if (f.major == 3) return Format("Windows NT3.%u", f.minor);
  if (f.major == 4 && f.minor == 0) return "Windows NT4";
  if (f.major == 5 && f.minor == 0) return "Windows 2000";
  if (f.major == 5 && f.minor == 1) return "Windows XP";
  if (f.major == 5 && f.minor == 2) {
    // Version 5.2 is shared by several products, so the order decides: the R2 flag wins over the
    // storage suite, and a workstation is named XP only on native x64.
    if (f.serverR2) return "Windows Server 2003 R2";
    if (f.suite == SUITE_STORAGE_SERVER) return "Windows Storage Server 2003";
    if (f.productType == WORKSTATION && IsNativeX64(f)) return "Windows XP";
    return "Windows Server 2003";
  }
  if (f.major == 6 && f.minor == 0) {
    return f.productType == WORKSTATION ? "Windows Vista" : "Windows Server 2008";
  }
  if (f.major == 6 && f.minor == 1) {
    return f.productType == WORKSTATION ? "Windows 7" : "Windows Server 2008 R2";
  }
  // Versions without a name of their own end here, so 6.2 gives "Windows NT 6.2".
  return Format("Windows NT %u.%u", f.major, f.minor);
}

// "Media Center " and the year of its release, from the version of its shell;
// nothing when the shell is not the one of that edition.
std::optional<std::string> MediaCenterEdition(const OsFacts& f) {
  const std::string& text = f.ehshellVersionText;
  if (f.ehshellVersionNumber == 0 || text.rfind("5.1", 0) != 0) return std::nullopt;
  // What is left is read as one decimal number, up to a second dot if there is one.
  // "5.1.2600.2180" leaves 2600.218, which is above 2600.12 but not above 2600.25, so the year is
  // 2004.
  const std::string rest = ReplaceAll(text, "5.1.", "");
  double x = 0.0;
  // from_chars reads a dot as the decimal point whatever the locale. When it finds no number it
  // leaves x at 0.0, which selects 2002.
  std::from_chars(rest.data(), rest.data() + rest.size(), x);
  const char* year = x <= 2600.12 ? "2002" : x <= 2600.25 ? "2004" : "2005";
  return std::string("Media Center ") + year;
}

// The facts consulted depend on the version: the product code from major 6 on, the registry's
// product type when `extended` is not set, and otherwise the suite bits and product type. The
// result is empty when nothing matches.
std::string EditionNt(const OsFacts& f) {
  std::string edition;
  if (f.major >= 6) {
    // The codes in the table are unique, so going on after a match cannot change the result.
    for (const auto& [code, text] : PRODUCT_EDITIONS) {
      if (code == f.productInfo) edition = text;
    }
  } else if (!f.extended) {
    if (const auto& type = f.registryProductType) {
      if (SameIgnoringCase(*type, "WINNT")) edition = "Workstation";
      if (SameIgnoringCase(*type, "LANMANNT")) edition = "Server";
      if (SameIgnoringCase(*type, "SERVERNT")) edition = "Advanced Server";
    }
  } else if (f.major == 5 && f.minor == 0) {
    if (f.productType == WORKSTATION) {
      edition = "Professional";
    } else if (f.productType == SERVER) {
      // Datacenter is tested first, so a suite of 0x82, with both bits set, gives "DataCenter
      // Server".
      edition = (f.suite & SUITE_DATACENTER)   ? "DataCenter Server"
                : (f.suite & SUITE_ENTERPRISE) ? "Advanced Server"
                                               : "Server";
    }
  } else if (f.major == 5) {
    // Suite bits outrank the product type: a workstation with bit 0x200 is a Home Edition, and
    // Professional is left for one with none of these four bits.
    if (f.suite & SUITE_PERSONAL) {
      edition = "Home Edition";
    } else if (f.suite & SUITE_DATACENTER) {
      edition = "Datacenter Edition";
    } else if (f.suite & SUITE_ENTERPRISE) {
      edition = "Enterprise Edition";
    } else if (f.suite & SUITE_BLADE) {
      edition = "Web Edition";
    } else if (f.productType == WORKSTATION) {
      edition = "Professional";
    }
    // These flags replace the edition found above. When the shell's version is not recognised that
    // edition stays, and the tablet flag is not looked at.
    if (f.mediaCenter) {
      if (auto mediaCenter = MediaCenterEdition(f)) edition = *mediaCenter;
    } else if (f.tabletPc) {
      edition = "Tablet PC";
    }
  }
  return edition;
}

std::string LineNt(const OsFacts& f) {
  const std::string name = NameNt(f);
  const std::string edition = EditionNt(f);
  // "Service Pack 2" becomes "SP2"; text without that phrase is kept as it is.
  const std::string servicePack = ReplaceAll(f.csd, "Service Pack ", "SP");
  const std::string arch = IsNativeX64(f) ? "x64" : IsNativeIa64(f) ? "IA64" : "x86";
  const std::string tail =
      "[" + Version(f) + " Build " + std::to_string(f.build) + "] (" + arch + ")";
  if (!servicePack.empty()) return name + " " + edition + " " + servicePack + " " + tail;
  return name + " " + edition + " " + tail;
}

// Each missing fact has its own substitute, so the line keeps its shape: with nothing known it
// reads "Linux [Linux] (unknown)".
std::string LineLinux(const OsFacts& f) {
  const std::string distribution = f.distribution.empty() ? "Linux" : f.distribution;
  const std::string kernel = f.kernelRelease.empty() ? "Linux" : "Linux " + f.kernelRelease;
  const std::string arch = f.machine.empty() ? "unknown" : ArchitectureName(f.machine);
  return distribution + " [" + kernel + "] (" + arch + ")";
}

}  // namespace

bool IsNativeX64(const OsFacts& facts) {
  return facts.nativeArch == ARCH_AMD64;
}

bool IsNativeIa64(const OsFacts& facts) {
  return facts.nativeArch == ARCH_IA64;
}

std::string ComposeOsName(const OsFacts& facts) {
  if (facts.platform == PLATFORM_WIN9X) {
    // The build is masked as in Name9x, so the number shown is the one that chose the name.
    return Name9x(facts) + " [" + Version(facts) + " Build " +
           std::to_string(facts.build & 0xFFFF) + "]";
  }
  if (facts.platform == PLATFORM_NT) return LineNt(facts);
  return LineLinux(facts);
}

OsFacts SystemOsFacts() {
  OsFacts facts;
  facts.platform = PLATFORM_LINUX;
  facts.distribution = platform::ReadOsPrettyName().value_or("Linux");
  // When the kernel facts cannot be read, both fields keep their defaults and the rest of the
  // record still stands.
  if (auto kernel = platform::ReadKernelFacts()) {
    facts.kernelRelease = kernel->release;
    facts.machine = kernel->machine;
  }
  return facts;
}

void ComposeOsName(std::string& line) {
  // The OsFacts argument selects the other overload, so this is no recursion. The string's earlier
  // content is replaced.
  line = ComposeOsName(SystemOsFacts());
}

std::string ArchitectureName(std::string_view machine) {
  if (machine == "x86_64" || machine == "amd64") return "x64";
  if (machine == "aarch64" || machine == "arm64") return "arm64";
  // Accepts i386 to i686. The length is tested first, which keeps the indexing and substr after it
  // in range.
  if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86" && machine[1] >= '3' &&
      machine[1] <= '6') {
    return "x86";
  }
  // Takes names such as armv7l. It must come after the arm64 test, since "arm64" has this prefix
  // too.
  if (machine.rfind("arm", 0) == 0) return "arm";
  return std::string(machine);
}

std::string BuildEditionText() {
  return "Linux - " + ArchitectureName(BUILD_MACHINE) + " - UTF-8";
}

}  // namespace vqx::sysinfo
