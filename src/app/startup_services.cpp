/*
 * Carries out what start-up asks of the system by passing each request to the platform, sysinfo or
 * ui code, and keeps no state between calls. Only the settings path takes several steps here.
 */
#include "app/startup_services.h"

#include <fstream>

#include "platform/config_dir.h"
#include "platform/dir_listing.h"
#include "platform/gtk/ownerless_message_box.h"
#include "platform/process.h"
#include "platform/spawn.h"
#include "sysinfo/settings.h"
#include "sysinfo/version.h"
#include "ui/quarrim_dlg.h"

namespace vqx::app {

std::string SystemStartup::ExecutablePath() {
  return platform::ExecutablePath();
}

bool SystemStartup::CanOpenForReading(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return file.is_open();
}

bool SystemStartup::IsFolder(const std::string& path) {
  return platform::IsFolder(path);
}

std::string SystemStartup::SettingsPathFor(const std::string& exePath) {
  // Asked once, so the path chosen and the decision to create a folder rest on the same answer.
  const bool besideWritable = sysinfo::SystemSettingsBeside();
  const std::string path =
      sysinfo::ChooseSettingsPath(exePath, besideWritable, platform::UserConfigHome());
  if (!besideWritable) {
    // The user's folder may not exist yet; the first write needs it.
    const auto slash = path.rfind('/');
    // Only the part before the last slash is created: "/a/b/c.ini" gives "/a/b". A file directly
    // under the root needs no folder made.
    if (slash != std::string::npos && slash > 0) platform::MakeDirectories(path.substr(0, slash));
  }
  return path;
}

void SystemStartup::ShowMessage(const std::string& text, const std::string& caption) {
  platform::gtk::ShowOwnerlessMessageBox(text, caption);
}

int SystemStartup::BrowserComponentVersion() {
  return sysinfo::GetFileVersionNumber(sysinfo::BROWSER_COMPONENT);
}

int SystemStartup::RunMainWindow() {
  // The window lives just for this call, so it is destroyed before the caller sees the result and
  // starts a new instance.
  ui::CQuarrimDlg dlg;
  return dlg.DoModal();
}

bool SystemStartup::StartNewInstance(const std::string& exePath) {
  return platform::SpawnDetached(exePath);
}

}  // namespace vqx::app
