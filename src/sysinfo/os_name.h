#pragma once
// The one-line name of the operating system in the result report: name,
// edition, service pack, version, build and architecture. The decision is a
// pure function of a set of facts; on this system the facts come from uname
// and the os-release files.
//
//   Windows XP Professional SP3 [5.1 Build 2600] (x86)
//   Debian GNU/Linux 12 (bookworm) [Linux 6.1.0-18-amd64] (x64)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vqx::sysinfo {

// Platform ids: the two Windows families as the version facts number them,
// and Linux, which has no number there and takes the next one.
inline constexpr uint32_t PLATFORM_WIN9X = 1;
inline constexpr uint32_t PLATFORM_NT = 2;
inline constexpr uint32_t PLATFORM_LINUX = 3;

// Native processor architectures of the Windows facts.
inline constexpr uint16_t ARCH_IA64 = 6;
inline constexpr uint16_t ARCH_AMD64 = 9;

struct OsFacts {
  uint32_t platform = 0;
  // --- The Windows families ---
  bool extended = false;  // the extended version facts could be read
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;  // 9x family: only the low 16 bits count
  std::string csd;     // "Service Pack 3"
  uint16_t suite = 0;
  uint8_t productType = 0;  // 1 workstation, 2 domain controller, 3 server
  bool serverR2 = false;
  bool mediaCenter = false;
  bool tabletPc = false;
  uint32_t productInfo = 0;  // product type code; 0 when it could not be asked
  // The registry's "ProductType" text; nothing when it could not be read.
  std::optional<std::string> registryProductType;
  std::string ehshellVersionText;  // FileVersion of the Media Center shell
  int ehshellVersionNumber = 0;    // its version number (version x 100)
  uint16_t nativeArch = 0;         // neither x64 nor IA64 when unknown
  // --- Linux ---
  std::string distribution;   // PRETTY_NAME; "Linux" when unknown
  std::string kernelRelease;  // "6.1.0-18-amd64"
  std::string machine;        // "x86_64"
};

bool IsNativeX64(const OsFacts& facts);
bool IsNativeIa64(const OsFacts& facts);

// The line for a set of facts.
std::string ComposeOsName(const OsFacts& facts);

// The line for this system (assigned to `line`).
void ComposeOsName(std::string& line);

// This system's facts.
OsFacts SystemOsFacts();

// The short name of a machine architecture as uname names it: x86_64 is x64,
// aarch64 arm64, i386 to i686 x86, armv7l and the like arm; any other name
// stays as it is.
std::string ArchitectureName(std::string_view machine);

// The edition line of the About window, from this build's own facts:
// system, architecture and text encoding ("Linux - x64 - UTF-8").
std::string BuildEditionText();

}  // namespace vqx::sysinfo
