/*
 * Turns the drive table into the list of testable drives and writes that list as a select element.
 * CollectDriveChoices filters the table and gathers sizes and devices through the callbacks it is
 * given, so nothing here reads a disk directly. DriveSelectHtml then writes one option per choice,
 * with DriveOptionText for its label and HtmlEscape for the text put into the markup.
 */
#include "ui/drive_select_html.h"

#include <cstdio>

namespace vqx::ui {
namespace {

constexpr uint64_t EIGHT_GB = 8ull << 30;

// The letters A and B are excluded only for removable drives; a fixed drive with such a letter is
// still offered.
bool IsOffered(const platform::Drive& drive) {
  using platform::DriveType;
  switch (drive.type) {
    case DriveType::Removable:
      return drive.letter != 'A' && drive.letter != 'B';
    case DriveType::Fixed:
    case DriveType::Remote:
    case DriveType::RamDisk:
      return true;
    case DriveType::Optical:
      return false;
  }
  // Reached only by a type value that no case names; such a drive is left out.
  return false;
}

}  // namespace

std::vector<DriveChoice> CollectDriveChoices(const std::vector<platform::Drive>& drives,
                                             const DiskSpaceQuery& query,
                                             const DriveDeviceQuery& devices) {
  std::vector<DriveChoice> choices;
  for (const platform::Drive& drive : drives) {
    if (!IsOffered(drive) || drive.testLocation.empty()) continue;
    std::optional<platform::DiskSpace> space = query(drive.testLocation);
    // A drive whose size can't be read is dropped silently, so positions in the result can differ
    // from those in the table.
    if (!space) continue;
    // The values follow the field order of DriveChoice. Calling an empty std::function would
    // throw, hence the test of `devices`.
    choices.push_back({drive.letter, space->totalBytes, space->freeBytes, drive.testLocation,
                       drive.type == platform::DriveType::RamDisk,
                       devices ? devices(drive.mountPoint) : bench::DriveDevice{}});
  }
  return choices;
}

std::string DriveOptionText(const DriveChoice& drive) {
  uint64_t total = drive.totalBytes;
  // Free space above the total would wrap the unsigned subtraction, so it counts as nothing used.
  uint64_t used = total >= drive.freeBytes ? total - drive.freeBytes : 0;
  // A volume that reports no size is shown as empty rather than as "nan%".
  double percent =
      total == 0 ? 0.0 : static_cast<double>(used) / static_cast<double>(total) * 100.0;
  bool megabytes = total < EIGHT_GB;
  // Shifts one unit short and divides the rest as a double to keep the fraction for rounding:
  // 500,000,000,000 bytes become 476837 MiB, then 465.7, printed as 466GB.
  int shift = megabytes ? 10 : 20;
  double usedUnits = static_cast<double>(used >> shift) / 1024.0;
  double totalUnits = static_cast<double>(total >> shift) / 1024.0;
  char buffer[96];
  std::snprintf(buffer, sizeof buffer,
                megabytes ? "%c: %.0f%% (%.0f/%.0fMB)" : "%c: %.0f%% (%.0f/%.0fGB)", drive.letter,
                percent, usedUnits, totalUnits);
  std::string text = buffer;
  if (!drive.testLocation.empty()) text += " " + HtmlEscape(drive.testLocation);
  text += "\r\n";
  return text;
}

std::string DriveSelectHtml(const std::vector<DriveChoice>& drives,
                            const std::optional<std::string>& noDirectIo) {
  std::string html =
      "<select name=\"TestDrive\" id=\"TestDrive\" title=\"Test Drive\" "
      "onChange=\"this.click()\">\n";
  // Options keep the order of `drives`, because the caller uses the selected index to look up the
  // same vector.
  for (const DriveChoice& drive : drives) {
    html += "<option value=\"";
    html += HtmlEscape(std::string_view(&drive.letter, 1));
    html += "\"";
    if (drive.inMemory) {
      html += " id=\"" + HtmlEscape(DriveOptionId(drive.letter)) + "\"";
      if (noDirectIo) html += " disabled title=\"" + HtmlEscape(*noDirectIo) + "\"";
    }
    html += ">";
    // Already escaped where needed; escaping it again would show entities as text.
    html += DriveOptionText(drive);
    html += "</option>\n";
  }
  html += "</select>";
  return html;
}

// Also used to find the option again when the I/O mode changes, so both sides must build the id
// here.
std::string DriveOptionId(char letter) {
  return std::string("TestDrive-") + letter;
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the ampersands it adds are not escaped again: "a<b" becomes
  // "a&lt;b".
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace vqx::ui
