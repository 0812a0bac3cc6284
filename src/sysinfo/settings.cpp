/*
 * Works out where the settings file lives and reads or writes single keys in it.
 * SystemSettingsPath gathers the facts about this process and hands them to ChooseSettingsPath,
 * which picks a path from its arguments alone. The read and write helpers take that path from the
 * caller and fix the section name.
 */
#include "sysinfo/settings.h"

#include "platform/config_dir.h"
#include "platform/ini_file.h"
#include "platform/process.h"
#include "sysinfo/resource_paths.h"

namespace vqx::sysinfo {
namespace {

std::string FileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string SettingsFileBeside(const std::string& exePath) {
  if (exePath.empty()) return {};
  const auto slash = exePath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const auto point = exePath.rfind('.');
  // In /opt/x.y/vqx the last point lies before the file name, and in .vqx it is the name's first
  // character; both fail this test and get ".ini" appended.
  if (point != std::string::npos && point > nameStart) {
    std::string path = exePath.substr(0, point) + ".ini";
    // The settings file is never the program itself (an executable named x.ini).
    if (path != exePath) return path;
  }
  // Also reached for an executable named x.ini, which gives x.ini.ini.
  return exePath + ".ini";
}

std::string ChooseSettingsPath(const std::string& exePath, bool exeDirWritable,
                               const std::string& configHome) {
  const std::string beside = SettingsFileBeside(exePath);
  // With no known configuration folder the path beside the executable is returned even though its
  // folder is not writable.
  if (beside.empty() || exeDirWritable || configHome.empty()) return beside;
  std::string home = configHome;
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // /usr/bin/vqx with the configuration folder /home/me/.config/ gives
  // /home/me/.config/veskquarrim/vqx.ini.
  return home + "/" + SETTINGS_CONFIG_FOLDER + "/" + FileNameOf(beside);
}

bool SystemSettingsBeside() {
  return platform::IsWritableDir(platform::ExecutableDir()) && !SystemRunsInstalled();
}

std::string SystemSettingsPath() {
  const std::string exePath = platform::ExecutablePath();
  if (exePath.empty()) return {};
  return ChooseSettingsPath(exePath, SystemSettingsBeside(), platform::UserConfigHome());
}

int32_t ReadSettingInt(const std::string& path, const char* key, int32_t fallback) {
  return platform::ReadIniInt(path, SETTINGS_SECTION, key, fallback);
}

std::string ReadSettingString(const std::string& path, const char* key,
                              const std::string& fallback) {
  return platform::ReadIniString(path, SETTINGS_SECTION, key, fallback);
}

bool WriteSetting(const std::string& path, const char* key, const std::string& value) {
  return platform::WriteIniString(path, SETTINGS_SECTION, key, value);
}

}  // namespace vqx::sysinfo
