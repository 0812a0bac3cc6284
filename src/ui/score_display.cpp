// The score display: the eight results with their meters, classes and the
// IOPS tooltips of the 4 KB results.

#include "bench/benchmark_context.h"
#include "ui/quarrim_dlg.h"
#include "ui/score_format.h"

namespace vqx::ui {
namespace {

constexpr int FIRST_4KB_SCORE = 4;  // RandomRead4KB to RandomWrite4KB32QD

}  // namespace

void CQuarrimDlg::RefreshScores() {
  UpdateData(true);
  for (int i = 0; i < bench::SCORE_COUNT; ++i) ShowScore(bench::SCORE_NAMES[i], score[i].load());
  for (int i = FIRST_4KB_SCORE; i < bench::SCORE_COUNT; ++i) {
    SetElementProperty(bench::SCORE_NAMES[i], kPropertyTitle, IopsText(score[i].load()));
  }
}

void CQuarrimDlg::ShowScore(const std::string& id, double value) {
  if (!HasElement(id)) return;
  SetElementStyle(id, "background-position-x", MeterPosition(value));
  SetElementHtml(id, ScoreHtml(value));
  UpdateData(false);
  SetElementProperty(id, kPropertyClassName, ScoreClass(value));
}

}  // namespace vqx::ui
