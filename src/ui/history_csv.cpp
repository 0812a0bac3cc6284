/*
 * Builds the whole CSV text in one string: a header that ends in one column per result slot, then
 * a line per run that walks the same slots. Header and values are written separately, so a new
 * column has to go into both at the same position.
 */
#include "ui/history_csv.h"

#include "ui/details_html.h"

namespace vqx::ui {
namespace {

// Quotes only where needed: 5" disk becomes "5"" disk", while plain text comes back unchanged.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string HistoryCsv(const std::vector<history::RunRecord>& runs) {
  std::string csv =
      "id,started,ended,host,drive,mount_point,fs_type,block_device,model,io_mode,test_data,"
      "tests,size_mib,passes,pass_ms,stopped,comment";
  for (int slot = 0; slot < history::RESULT_SLOTS; ++slot) {
    csv += std::string(",") + history::ResultName(slot);
  }
  csv += "\r\n";
  for (const history::RunRecord& run : runs) {
    for (const std::string* text :
         {&run.id, &run.startedAt, &run.endedAt, &run.host, &run.drive.letter, &run.drive.mountPoint,
          &run.drive.fsType, &run.drive.blockDevice, &run.drive.model, &run.ioMode, &run.testData,
          &run.testSet}) {
      csv += Field(*text) + ",";
    }
    csv += std::to_string(run.sizeMib) + "," + std::to_string(run.passes) + "," +
           std::to_string(run.passLengthMs) + "," + (run.stopped ? "1" : "0") + "," +
           Field(run.comment);
    for (int slot = 0; slot < history::RESULT_SLOTS; ++slot) {
      csv += ",";
      // The comma is already written, so a result the run lacks still takes up its column.
      if (const history::ResultRecord* result = run.Result(slot)) {
        csv += DecimalText(result->mbps, 3);
      }
    }
    csv += "\r\n";
  }
  return csv;
}

}  // namespace vqx::ui
