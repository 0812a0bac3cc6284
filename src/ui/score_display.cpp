// The score display: the eight results with their meters, classes and the
// IOPS tooltips of the 4 KB results.

#include "bench/run_result.h"
#include "ui/quarrim_dlg.h"
#include "ui/score_format.h"

namespace vqx::ui {
namespace {

constexpr int FIRST_4KB_SCORE = 4;  // RandomRead4KB to RandomWrite4KB32QD

}  // namespace

void CQuarrimDlg::RefreshScores() {
  UpdateData(true);
  for (int i = 0; i < bench::SCORE_COUNT; ++i) {
    const double value = score[i];
    ShowScore(bench::SCORE_NAMES[i], value);
    // A cached result that the drive hardly served would pass for the drive's speed.
    if (value > 0 && bench::MostlyFromMemory(driveShare[i]) &&
        HasElement(bench::SCORE_NAMES[i])) {
      SetElementHtml(bench::SCORE_NAMES[i], MemoryMarkedScoreHtml(value));
      SetElementProperty(bench::SCORE_NAMES[i], PROPERTY_CLASS_NAME, MEMORY_MARKED_CLASS);
    }
  }
  RefreshScoreTooltips();
}

void CQuarrimDlg::RefreshScoreTooltips() {
  for (int i = 0; i < bench::SCORE_COUNT; ++i) {
    const std::string iops = i >= FIRST_4KB_SCORE ? IopsText(score[i]) : std::string();
    std::string tooltip = ScoreTooltip(iops, driveShare[i], shareTexts);
    if (!historyChange[i].empty()) {
      tooltip += (tooltip.empty() ? "" : "\n") + historyChange[i];
    }
    // The large-block results carry a tooltip only while a share is known.
    if (i >= FIRST_4KB_SCORE || !tooltip.empty() || shareTooltipShown[i]) {
      SetElementProperty(bench::SCORE_NAMES[i], PROPERTY_TITLE, tooltip);
      shareTooltipShown[i] = i < FIRST_4KB_SCORE && !tooltip.empty();
    }
  }
}

void CQuarrimDlg::ShowScore(const std::string& id, double value) {
  if (!HasElement(id)) return;
  SetElementStyle(id, "background-position-x", MeterPosition(value));
  SetElementHtml(id, ScoreHtml(value));
  UpdateData(false);
  SetElementProperty(id, PROPERTY_CLASS_NAME, ScoreClass(value));
}

}  // namespace vqx::ui
