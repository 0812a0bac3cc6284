#pragma once
// Menu 129 of the main window and its command ids.

#include <cstdint>
#include <memory>

#include "platform/menu_model.h"
#include "ui/html_dialog_ex.h"

namespace vqx::ui {

inline constexpr uint32_t kMainMenuId = 129;

// Positions of the popups in the menu bar.
inline constexpr int kFileMenuPos = 0;
inline constexpr int kEditMenuPos = 1;
inline constexpr int kThemeMenuPos = 2;
inline constexpr int kHelpMenuPos = 3;
inline constexpr int kLanguageMenuPos = 4;

inline constexpr uint32_t ID_FILE_EXIT = 32771;
inline constexpr uint32_t ID_HELP_ABOUT = 32772;
inline constexpr uint32_t ID_EDIT_COPY = 57634;
inline constexpr uint32_t ID_EDIT_DETAILS = 32820;
inline constexpr uint32_t ID_FILE_SAVE_IMAGE = 32821;
inline constexpr uint32_t ID_EDIT_HISTORY = 32822;
inline constexpr uint32_t ID_HELP = 57670;
inline constexpr uint32_t ID_ZOOM_100 = 32801;
inline constexpr uint32_t ID_ZOOM_125 = 32802;
inline constexpr uint32_t ID_ZOOM_150 = 32803;
inline constexpr uint32_t ID_ZOOM_200 = 32804;
inline constexpr uint32_t ID_ZOOM_300 = 32805;
inline constexpr uint32_t ID_ZOOM_400 = 32806;
inline constexpr uint32_t ID_ZOOM_AUTO = 33807;
inline constexpr uint32_t ID_TEST_MODE_DEFAULT = 32815;
inline constexpr uint32_t ID_TEST_MODE_ALL00 = 32816;
inline constexpr uint32_t ID_TEST_MODE_ALLFF = 32817;
inline constexpr uint32_t ID_IO_MODE_CACHED = 32818;
inline constexpr uint32_t ID_IO_MODE_DIRECT = 32819;
inline constexpr uint32_t ID_LANGUAGE_DUMMY_AN = 32781;
inline constexpr uint32_t ID_LANGUAGE_DUMMY_OZ = 32782;

// Menu 129 as the resource has it: File (Test Mode, a separator, the I/O mode
// pair, a separator, Save Image, a separator, Exit), Edit (Copy, Details, History), Theme
// (Zoom, a separator; themes are appended at run time), Help (Help, About, a
// separator), Language ("A-N" and "O-Z", each with a placeholder item).
std::unique_ptr<platform::Menu> LoadMainMenu();

// The zoom command and zoom type of a stored "ZoomType": 100 to 400 select
// their item; every other value selects Auto with zoom type 0.
struct ZoomChoice {
  uint32_t command = ID_ZOOM_AUTO;
  int32_t zoom = 0;
};
ZoomChoice ZoomChoiceFromSetting(int32_t stored);

// The main window's keys: the shared table and Ctrl+Shift+S (Save Image).
const AcceleratorTable& MainAccelerators();

}  // namespace vqx::ui
