// Applying a language to the main window, and the language commands.

#include "bench/io_mode.h"
#include "ui/quarrim_dlg.h"

namespace vqx::ui {

// The menus keep the captions they were built with; the messages of a run
// and the selector tooltips come from the language file.
void CQuarrimDlg::ApplyLanguage(std::string name) {
  currentLangPath = langFolder + name + ".lang";
  msgStopBenchmark.Set(GetLangText("Message", "STOP_BENCHMARK"));
  msgDiskCapacityError.Set(GetLangText("Message", "DISK_CAPACITY_ERROR"));
  msgDiskCreateFileError.Set(GetLangText("Message", "DISK_CREATE_FILE_ERROR"));
  msgDiskWriteError.Set(GetLangText("Message", "DISK_WRITE_ERROR"));
  msgDiskReadError.Set(GetLangText("Message", "DISK_READ_ERROR"));
  msgDirectIoError.Set(GetLangText("Message", bench::DIRECT_IO_ERROR_KEY));
  titleTestDrive = GetLangText("Title", "TEST_DRIVE");
  titleTestSize = GetLangText("Title", "TEST_SIZE");
  titleTestNumber = GetLangText("Title", "TEST_NUMBER");
  SetElementTitle("TestDrive", titleTestDrive);
  SetElementTitle("TestNumber", titleTestNumber);
  SetElementTitle("TestSize", titleTestSize);
}

void CQuarrimDlg::OnLanguageCommand(uint32_t) {}

}  // namespace vqx::ui
