// Zoom: the seven zoom commands of the main window, the zoom type and its
// radio mark, and ApplyZoom of every HTML window.

#include <string>

#include "sysinfo/settings.h"
#include "sysinfo/version.h"
#include "ui/quarrim_dlg.h"
#include "ui/quarrim_dlg_app.h"

namespace vqx::ui {
namespace {

// The engine version from which the page can be zoomed.
constexpr unsigned kZoomBrowserVersion = 800;
// The largest zoom step. A stored zoom beyond it, or below zero, is no zoom
// anyone chose: it would make a window thousands of times the page's size.
constexpr int32_t kLargestZoom = 400;

// Automatic zoom follows the desktop's scale down to the nearest of the four
// steps a desktop scale is usually set to.
uint32_t AutomaticZoomStep(uint32_t current) {
  if (current >= 200) return 200;
  if (current >= 150) return 150;
  if (current >= 125) return 125;
  return 100;
}

// A zoom takes effect in a new instance: the choice is stored, and the window
// ends with the restart code. Refused while a run exists, so the window the
// run reports to stays alive.
void ZoomCommand(CQuarrimDlg& dlg, uint32_t command, int32_t zoom) {
  if (dlg.RunExists()) {
    dlg.MessageBoxOk(dlg.msgStopBenchmark, CurrentApplicationPaths().appTitle);
    return;
  }
  if (dlg.SetZoomType(command, zoom) == 0) return;
  dlg.ShowWindow(false);
  dlg.EndDialog(RESTART_CODE);
}

}  // namespace

int CDHtmlDialogEx::ApplyZoom(int32_t newZoomType) {
  if (static_cast<unsigned>(sysinfo::QueryBrowserVersion()) < kZoomBrowserVersion) return -1;
  const int current = GetOpticalZoom();
  const bool automatic = newZoomType <= 0 || newZoomType > kLargestZoom;
  const uint32_t chosen = automatic ? AutomaticZoomStep(static_cast<uint32_t>(current))
                                    : static_cast<uint32_t>(newZoomType);
  SetOpticalZoom(static_cast<int>(chosen));
  zoomFactor = chosen / 100.0;
  return static_cast<int>(chosen);
}

void CQuarrimDlg::OnZoom100() {
  ZoomCommand(*this, ID_ZOOM_100, 100);
}
void CQuarrimDlg::OnZoom125() {
  ZoomCommand(*this, ID_ZOOM_125, 125);
}
void CQuarrimDlg::OnZoom150() {
  ZoomCommand(*this, ID_ZOOM_150, 150);
}
void CQuarrimDlg::OnZoom200() {
  ZoomCommand(*this, ID_ZOOM_200, 200);
}
void CQuarrimDlg::OnZoom300() {
  ZoomCommand(*this, ID_ZOOM_300, 300);
}
void CQuarrimDlg::OnZoom400() {
  ZoomCommand(*this, ID_ZOOM_400, 400);
}
void CQuarrimDlg::OnZoomAuto() {
  ZoomCommand(*this, ID_ZOOM_AUTO, 0);
}

int CQuarrimDlg::SetZoomType(uint32_t command, int32_t zoom) {
  if (zoomType == zoom) return 0;
  if (Menu* menu = GetMenu()) menu->CheckRadioByCommand(ID_ZOOM_100, ID_ZOOM_AUTO, command);
  SetMenu(GetMenu());
  DrawMenuBar();
  zoomType = zoom;
  sysinfo::WriteSetting(settingsPath, sysinfo::KEY_ZOOM_TYPE, std::to_string(zoom));
  return 1;
}

void CQuarrimDlg::UpdateZoomMenuCheck() {
  if (Menu* menu = GetMenu()) {
    menu->CheckRadioByCommand(ID_ZOOM_100, ID_ZOOM_AUTO, ZoomChoiceFromSetting(zoomType).command);
  }
  SetMenu(GetMenu());
  DrawMenuBar();
}

}  // namespace vqx::ui
