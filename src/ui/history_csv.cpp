#include "ui/history_csv.h"

#include "ui/details_html.h"

namespace vqx::ui {
namespace {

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

std::string HistoryCsv(const std::vector<HistoryRow>& rows) {
  std::string csv = "id,started,drive,model,mode,size,stopped,comment";
  for (const char* name : bench::SCORE_NAMES) csv += std::string(",") + name;
  csv += "\r\n";
  for (const HistoryRow& row : rows) {
    csv += Field(row.id) + "," + Field(row.startedUtc) + "," + Field(row.drive) + "," +
           Field(row.model) + "," + Field(row.mode) + "," + Field(row.size) + "," +
           (row.stopped ? "1" : "0") + "," + Field(row.comment);
    for (const auto& score : row.scores) {
      csv += ",";
      if (score) csv += DecimalText(*score, 3);
    }
    csv += "\r\n";
  }
  return csv;
}

}  // namespace vqx::ui
