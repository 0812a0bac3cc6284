/*
 * Turns run records into text: a table, JSON or CSV for a list, and a table or JSON for two runs
 * side by side. Every function builds and returns a string, with no output and no shared state.
 * Scores are addressed by slot number, which fixes their column order; the list table and the CSV
 * look up each slot, while a run's JSON walks the results it holds. Both comparison forms take
 * their figures from history::Compare and differ only in layout.
 */
#include "cli/history_format.h"

#include <cmath>
#include <cstdio>

#include "bench/bench_tests.h"
#include "cli/result_format.h"

namespace vqx::cli {
namespace {

using history::RunRecord;

std::string Number(double value, int decimals) {
  // NaN and infinity have no JSON form, so they become 0 before printing. With 2 decimals, 3.14159
  // gives "3.14".
  if (!std::isfinite(value)) value = 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// `right` puts the fill in front, so "7" at width 3 becomes two spaces and the 7. Longer text is
// never cut; it pushes the rest of its line along. Width counts bytes, so text outside ASCII may
// line up differently.
std::string Pad(std::string text, std::size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string fill(width - text.size(), ' ');
  return right ? fill + text : text + fill;
}

// "Sequential 1MiB read": the table's row title of the result's test.
std::string ResultTitle(int slot) {
  // Two neighbouring slots share a test, and entry 0 of the tests is skipped: slots 0 and 1 give
  // entry 1, slot 5 gives 5 / 2 + 1 = 3. The slot must not be negative or run past the last test.
  return std::string(bench::BENCH_TESTS[static_cast<std::size_t>(slot / 2 + 1)].title) + " " +
         history::ResultDirection(slot);
}

// Short column heads of the eight scores.
constexpr const char* SCORE_HEADS[history::RESULT_SLOTS] = {
    "seq R", "seq W", "512k R", "512k W", "4k R", "4k W", "4kqd32 R", "4kqd32 W"};

std::string Drive(const RunRecord& run) {
  return run.drive.letter + ": " + run.drive.mountPoint;
}

std::string Settings(const RunRecord& run) {
  return run.testSet + " " + run.ioMode + " " + std::to_string(run.sizeMib) + " MB x" +
         std::to_string(run.passes);
}

std::string Score(const RunRecord& run, int slot) {
  const history::ResultRecord* result = run.Result(slot);
  // A dash marks a result the run does not have, apart from a measured zero, which shows as
  // "0.00".
  return result != nullptr ? Number(result->mbps, 2) : "-";
}

std::string OptionalJson(const std::optional<double>& value, int decimals) {
  return value ? Number(*value, decimals) : "null";
}

// The object has no line breaks of its own, and both the list and the comparison embed it. Text
// goes through JsonString for its quoting; numbers and booleans are written bare.
std::string RunJson(const RunRecord& run) {
  std::string out = "{";
  out += "\"id\":" + JsonString(run.id);
  out += ",\"started_at\":" + JsonString(run.startedAt);
  out += ",\"ended_at\":" + JsonString(run.endedAt);
  out += ",\"host\":" + JsonString(run.host);
  out += ",\"version\":" + JsonString(run.version);
  out += ",\"os\":" + JsonString(run.os);
  out += ",\"drive\":{\"letter\":" + JsonString(run.drive.letter);
  out += ",\"mount_point\":" + JsonString(run.drive.mountPoint);
  out += ",\"fs_type\":" + JsonString(run.drive.fsType);
  out += ",\"block_device\":" + JsonString(run.drive.blockDevice);
  out += ",\"model\":" + JsonString(run.drive.model) + "}";
  out += ",\"test\":" + JsonString(run.testSet);
  out += ",\"io\":" + JsonString(run.ioMode);
  out += ",\"data\":" + JsonString(run.testData);
  out += ",\"size_mb\":" + std::to_string(run.sizeMib);
  out += ",\"passes\":" + std::to_string(run.passes);
  out += ",\"pass_ms\":" + std::to_string(run.passLengthMs);
  out += ",\"backend\":" + JsonString(run.asyncBackend);
  out += ",\"comment\":" + JsonString(run.comment);
  out += std::string(",\"stopped\":") + (run.stopped ? "true" : "false");
  out += ",\"results\":[";
  // Holds only the results present in the record, so a reader should find one by its "result"
  // name, not by its position.
  for (std::size_t i = 0; i < run.results.size(); ++i) {
    const history::ResultRecord& r = run.results[i];
    if (i) out += ',';
    out += "{\"result\":" + JsonString(history::ResultName(r.slot));
    out += ",\"test\":" + JsonString(history::ResultTest(r.slot));
    out += ",\"direction\":" + JsonString(history::ResultDirection(r.slot));
    out += ",\"mbps\":" + Number(r.mbps, 3);
    out += ",\"iops\":" + OptionalJson(r.iops, 1);
    out += ",\"drive_percent\":" + OptionalJson(r.drivePercent, 1);
    // The key is written either way, with null for missing timings, so each result has the same
    // set of keys.
    if (r.latency) {
      const history::LatencyRecord& l = *r.latency;
      out += ",\"latency_ns\":{\"count\":" + std::to_string(l.count) +
             ",\"p50\":" + std::to_string(l.p50) + ",\"p90\":" + std::to_string(l.p90) +
             ",\"p99\":" + std::to_string(l.p99) + ",\"p999\":" + std::to_string(l.p999) +
             ",\"max\":" + std::to_string(l.max) + "}";
    } else {
      out += ",\"latency_ns\":null";
    }
    out += "}";
  }
  out += "]}";
  return out;
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text) {
  // Text without these characters goes out unchanged. Otherwise it is wrapped in quotes and its
  // own quotes are doubled: a "b", c becomes "a ""b"", c".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string HistoryTable(const std::vector<RunRecord>& runs) {
  std::string out = Pad("id", 34, false) + Pad("started (UTC)", 22, false) +
                    Pad("drive", 16, false) + Pad("settings", 24, false);
  for (const char* head : SCORE_HEADS) out += Pad(head, 10, true);
  out += "\n";
  for (const RunRecord& run : runs) {
    // The drive is padded to 15 plus a fixed space, matching the head's 16. "C: /mnt/data" has 12
    // characters and gets 3 more and the space; a longer mount point still keeps that one space
    // before the settings.
    std::string line = Pad(run.id, 34, false) + Pad(run.startedAt, 22, false) +
                       Pad(Drive(run), 15, false) + " " + Pad(Settings(run), 24, false);
    for (int slot = 0; slot < history::RESULT_SLOTS; ++slot) line += Pad(Score(run, slot), 10, true);
    // Added after the last score, where it has no column head and shifts nothing.
    if (run.stopped) line += "  stopped";
    out += line + "\n";
  }
  return out;
}

// No runs give "[]"; otherwise each run starts on its own line, which suits line-based tools.
std::string HistoryJson(const std::vector<RunRecord>& runs) {
  std::string out = "[";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i) out += ",\n";
    out += RunJson(runs[i]);
  }
  return out + "]\n";
}

std::string HistoryCsv(const std::vector<RunRecord>& runs) {
  // These names and the `fields` array below must keep the same order and number, since nothing
  // ties them together. The score columns follow, one for each slot.
  std::string out =
      "id,started_at,ended_at,host,version,os,drive,mount_point,fs_type,block_device,model,"
      "test,io,data,size_mb,passes,pass_ms,backend,comment,stopped";
  for (int slot = 0; slot < history::RESULT_SLOTS; ++slot) {
    out += std::string(",") + history::ResultName(slot);
  }
  out += "\r\n";
  for (const RunRecord& run : runs) {
    const std::string fields[] = {run.id,
                                  run.startedAt,
                                  run.endedAt,
                                  run.host,
                                  run.version,
                                  run.os,
                                  run.drive.letter,
                                  run.drive.mountPoint,
                                  run.drive.fsType,
                                  run.drive.blockDevice,
                                  run.drive.model,
                                  run.testSet,
                                  run.ioMode,
                                  run.testData,
                                  std::to_string(run.sizeMib),
                                  std::to_string(run.passes),
                                  std::to_string(run.passLengthMs),
                                  run.asyncBackend,
                                  run.comment,
                                  run.stopped ? "1" : "0"};
    std::string line;
    for (const std::string& field : fields) {
      // Compares addresses, not text, to find the first field: two fields may hold equal text.
      // This needs the loop variable to be a reference into the array.
      if (&field != &fields[0]) line += ',';
      line += CsvField(field);
    }
    for (int slot = 0; slot < history::RESULT_SLOTS; ++slot) {
      const history::ResultRecord* result = run.Result(slot);
      // A missing result leaves an empty field but keeps its comma, so later scores stay under
      // their own heads.
      line += "," + (result != nullptr ? Number(result->mbps, 3) : std::string());
    }
    out += line + "\r\n";
  }
  return out;
}

std::string ComparisonTable(const RunRecord& before, const RunRecord& after) {
  std::string out;
  for (const RunRecord* run : {&before, &after}) {
    // Tells the two apart by address, as both ids may name the same run while the records are
    // separate objects.
    out += (run == &before ? "A: " : "B: ") + run->id + "  " + run->startedAt + "  " +
           Drive(*run) + "  " + Settings(*run) + (run->stopped ? "  stopped" : "") + "\n";
  }
  out += "\n" + Pad("", 23, false) + Pad("A MB/s", 12, true) + Pad("B MB/s", 12, true) +
         Pad("change", 11, true) + "\n";
  const history::Comparison comparison = history::Compare(before, after);
  for (const history::ResultChange& change : comparison.results) {
    // A slot that neither run measured gets no row; one measured on a single side is kept, with a
    // dash for the other.
    if (!change.before && !change.after) continue;
    // Negative numbers bring their own sign, so only the plus is added: 12.34 becomes "+12.3 %"
    // and zero "+0.0 %". Without a percentage from the comparison the cell is a dash.
    const std::string percent =
        change.percent ? (*change.percent >= 0 ? "+" : "") + Number(*change.percent, 1) + " %"
                       : "-";
    out += Pad(ResultTitle(change.slot), 23, false) +
           Pad(change.before ? Number(*change.before, 2) : "-", 12, true) +
           Pad(change.after ? Number(*change.after, 2) : "-", 12, true) + Pad(percent, 11, true) +
           "\n";
  }
  return out;
}

std::string ComparisonJson(const RunRecord& before, const RunRecord& after) {
  std::string out = "{\"a\":" + RunJson(before) + ",\"b\":" + RunJson(after) + ",\"results\":[";
  const history::Comparison comparison = history::Compare(before, after);
  // Skipped slots make the index useless for placing commas: if slot 0 were left out, testing for
  // index 0 would start the array with a comma.
  bool first = true;
  for (const history::ResultChange& change : comparison.results) {
    if (!change.before && !change.after) continue;
    if (!first) out += ',';
    first = false;
    out += "{\"result\":" + JsonString(history::ResultName(change.slot));
    out += ",\"a_mbps\":" + OptionalJson(change.before, 3);
    out += ",\"b_mbps\":" + OptionalJson(change.after, 3);
    // Keeps two decimals where the table shows one; an absent figure is null.
    out += ",\"change_percent\":" + OptionalJson(change.percent, 2) + "}";
  }
  return out + "]}\n";
}

}  // namespace vqx::cli
