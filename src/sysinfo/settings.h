#pragma once
// The settings file: one INI file, section "Setting", five keys. Readers ask
// for one key when they need it; writers write their key at once.

#include <cstdint>
#include <string>

namespace vqx::sysinfo {

inline constexpr const char* SETTINGS_SECTION = "Setting";
inline constexpr const char* KEY_ZOOM_TYPE = "ZoomType";
inline constexpr const char* KEY_TEST_DATA = "TestData";
inline constexpr const char* KEY_THEME = "Theme";
inline constexpr const char* KEY_LANGUAGE = "Language";
// 0 cached, 1 direct: how the window's runs reach the drive.
inline constexpr const char* KEY_IO_MODE = "IoMode";

// The folder inside the user's configuration folder that holds the settings
// file of a program whose own folder is not writable.
inline constexpr const char* SETTINGS_CONFIG_FOLDER = "veskquarrim";

// The executable's path with the extension of its file name replaced by
// ".ini", or ".ini" appended when the file name has none. A point in a folder
// name never counts, nor does the leading point of a hidden file's name:
// /opt/x.y/vqx gives /opt/x.y/vqx.ini, /opt/app.bin gives /opt/app.ini.
std::string SettingsFileBeside(const std::string& exePath);

// Where the settings live: beside the executable when its folder is writable;
// otherwise `configHome`/veskquarrim/ with the same file name (when
// `configHome` is known). Empty for an empty executable path.
std::string ChooseSettingsPath(const std::string& exePath, bool exeDirWritable,
                               const std::string& configHome);

// Whether this process keeps its settings beside its executable: a build or
// an unpacked copy in a folder the user may write to. An installed program
// never writes into its prefix's bin folder, not even when run as root.
bool SystemSettingsBeside();

// The settings path of this process, from the platform's view of it.
std::string SystemSettingsPath();

// One key of section "Setting": the value or the default (strings cut to 255 characters).
int32_t ReadSettingInt(const std::string& path, const char* key, int32_t fallback);
std::string ReadSettingString(const std::string& path, const char* key,
                              const std::string& fallback);
// Writes one key; false when the file could not be written (the old file stays).
bool WriteSetting(const std::string& path, const char* key, const std::string& value);

}  // namespace vqx::sysinfo
