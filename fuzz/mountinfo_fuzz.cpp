// The mountinfo parser and the drive table built from it. Input: one byte of
// probe answers, then the text of /proc/self/mountinfo.
// Holds: no crash; drives are lettered C, D, ... without gaps, at most up to
// Z; the root file system, when listed, is C; no mount point appears
// twice; nothing under /proc or /sys; a test location is the mount point or
// one of the fallback folders. Unescaping undoes mountinfo's octal escapes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/linux/mountinfo.h"

namespace {

using namespace vqx::platform;
using namespace vqx::platform::linux_detail;

// How the kernel writes a field: blank, tab, line feed and backslash as octal.
std::string EscapeMountField(const std::string& raw) {
  std::string out;
  for (char c : raw) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
      const auto u = static_cast<unsigned char>(c);
      out += '\\';
      out += static_cast<char>('0' + (u >> 6));
      out += static_cast<char>('0' + ((u >> 3) & 7));
      out += static_cast<char>('0' + (u & 7));
    } else {
      out += c;
    }
  }
  return out;
}

bool Under(const std::string& path, const std::string& tree) {
  return path.compare(0, tree.size(), tree) == 0 &&
         (path.size() == tree.size() || path[tree.size()] == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const uint8_t answers = input.ConsumeIntegral<uint8_t>();
  const std::string text = input.ConsumeRemainingBytesAsString();

  const std::vector<MountEntry> entries = ParseMountInfo(text);
  bool rootListed = false;
  for (const MountEntry& e : entries) {
    FUZZ_CHECK(UnescapeMountField(EscapeMountField(e.mountPoint)) == e.mountPoint);
    ClassifyMount(e);
    rootListed = rootListed || e.mountPoint == "/";
  }

  DriveProbes probes;
  probes.isRemovable = [answers](unsigned major, unsigned minor) {
    return ((major ^ minor ^ answers) & 1) != 0;
  };
  probes.canWrite = [answers](const std::string& path) {
    return ((path.size() + answers) & 2) != 0;
  };
  probes.deviceOf =
      [&entries, answers](const std::string& path) -> std::optional<std::pair<unsigned, unsigned>> {
    if ((answers & 4) != 0 || entries.empty()) return std::nullopt;
    const MountEntry& e = entries[path.size() % entries.size()];
    return std::make_pair(e.major, e.minor);
  };
  probes.fallbackFolders = {"/home/ann", "", "relative", "/tmp", "/var/tmp"};

  const std::vector<Drive> drives = BuildDriveTable(text, probes);
  FUZZ_CHECK(drives.size() <= 24);
  std::set<std::string> mountPoints;
  for (std::size_t i = 0; i < drives.size(); ++i) {
    const Drive& d = drives[i];
    FUZZ_CHECK(d.letter == static_cast<char>('C' + i));
    FUZZ_CHECK(mountPoints.insert(d.mountPoint).second);
    FUZZ_CHECK(!Under(d.mountPoint, "/proc") && !Under(d.mountPoint, "/sys"));
    FUZZ_CHECK(d.testLocation.empty() || d.testLocation == d.mountPoint ||
               d.testLocation == "/home/ann" || d.testLocation == "/tmp" ||
               d.testLocation == "/var/tmp");
    DriveTypeName(d.type);
  }
  if (!drives.empty() && rootListed && drives[0].mountPoint != "/") {
    // The root is C unless it was left out (covered, pseudo, or a second mount).
    for (const Drive& d : drives) FUZZ_CHECK(d.mountPoint != "/");
  }
  return 0;
}
