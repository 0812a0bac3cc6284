// Zoom: the seven zoom commands of the main window, the zoom type and its
// radio mark, and ApplyZoom of every HTML window.

#include "ui/quarrim_dlg.h"

namespace vqx::ui {

// -1: no zoom applied; zoomFactor keeps its value.
int CDHtmlDialogEx::ApplyZoom(int32_t) { return -1; }

void CQuarrimDlg::OnZoom100() {}
void CQuarrimDlg::OnZoom125() {}
void CQuarrimDlg::OnZoom150() {}
void CQuarrimDlg::OnZoom200() {}
void CQuarrimDlg::OnZoom300() {}
void CQuarrimDlg::OnZoom400() {}
void CQuarrimDlg::OnZoomAuto() {}
int CQuarrimDlg::SetZoomType(uint32_t, int32_t) { return 0; }
void CQuarrimDlg::UpdateZoomMenuCheck() {}

}  // namespace vqx::ui
