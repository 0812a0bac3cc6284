#pragma once
// The words of a drive's device summary in the window's language.

#include "bench/drive_device.h"
#include "ui/html_dialog_ex.h"

namespace vqx::ui {

bench::DeviceWords DeviceWordsOf(const CDHtmlDialogEx& window);

}  // namespace vqx::ui
