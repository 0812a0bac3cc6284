/*
 * Builds the main menu with its English captions, supplies the window's key table and turns a
 * stored zoom value into a menu command. The order of the popups must match kFileMenuPos to
 * kLanguageMenuPos, because ApplyLanguage finds them by position when it replaces their captions.
 * For the same reason Test Mode must stay first in File, and Zoom first in Theme.
 */
#include "ui/quarrim_dlg_menu.h"

namespace vqx::ui {
namespace {

void AppendRadioItem(platform::Menu& menu, const char* text, uint32_t command) {
  menu.AppendItem(text, command);
  // The item just appended is the last one, so its index is Count() - 1: after the first append to
  // an empty menu, Count() is 1 and the index 0.
  menu.ItemAt(static_cast<int>(menu.Count()) - 1)->radio = true;
}

}  // namespace

std::unique_ptr<platform::Menu> LoadMainMenu() {
  auto bar = std::make_unique<platform::Menu>();

  platform::Menu& file = bar->AppendPopup("&File");
  platform::Menu& testMode = file.AppendPopup("Test Mode");
  AppendRadioItem(testMode, "Default (Random)", ID_TEST_MODE_DEFAULT);
  testMode.AppendSeparator();
  AppendRadioItem(testMode, "All 0x00 (0 Fill)", ID_TEST_MODE_ALL00);
  AppendRadioItem(testMode, "All 0xFF (1 Fill)", ID_TEST_MODE_ALLFF);
  file.AppendSeparator();
  AppendRadioItem(file, "Cached I/O", ID_IO_MODE_CACHED);
  AppendRadioItem(file, "Direct I/O", ID_IO_MODE_DIRECT);
  file.AppendSeparator();
  file.AppendItem("Save Image...", ID_FILE_SAVE_IMAGE);
  file.AppendSeparator();
  file.AppendItem("Exit", ID_FILE_EXIT);

  platform::Menu& edit = bar->AppendPopup("&Edit");
  edit.AppendItem("Copy", ID_EDIT_COPY);
  edit.AppendItem("Details", ID_EDIT_DETAILS);
  edit.AppendItem("History", ID_EDIT_HISTORY);

  platform::Menu& theme = bar->AppendPopup("&Theme");
  platform::Menu& zoom = theme.AppendPopup("Zoom");
  AppendRadioItem(zoom, "100%", ID_ZOOM_100);
  AppendRadioItem(zoom, "125%", ID_ZOOM_125);
  AppendRadioItem(zoom, "150%", ID_ZOOM_150);
  AppendRadioItem(zoom, "200%", ID_ZOOM_200);
  AppendRadioItem(zoom, "300%", ID_ZOOM_300);
  AppendRadioItem(zoom, "400%", ID_ZOOM_400);
  AppendRadioItem(zoom, "Auto", ID_ZOOM_AUTO);
  theme.AppendSeparator();

  platform::Menu& help = bar->AppendPopup("&Help");
  help.AppendItem("Help", ID_HELP);
  help.AppendItem("About VeskQuarrimX", ID_HELP_ABOUT);
  help.AppendSeparator();

  platform::Menu& language = bar->AppendPopup("&Language");
  // OnLanguageCommand looks for these two submenus at positions 0 and 1.
  language.AppendPopup("A-N").AppendItem("DUMMY", ID_LANGUAGE_DUMMY_AN);
  language.AppendPopup("O-Z").AppendItem("DUMMY", ID_LANGUAGE_DUMMY_OZ);
  return bar;
}

// The table is built once, on the first call, from a copy of the shared keys, so the extra key
// does not reach the shared table.
const AcceleratorTable& MainAccelerators() {
  static const AcceleratorTable table = [] {
    AcceleratorTable keys = SharedAccelerators();
    keys.push_back({'s', true, false, true, ID_FILE_SAVE_IMAGE});
    return keys;
  }();
  return table;
}

// Only exact matches count, with no rounding: 125 gives ID_ZOOM_125 with 125, while 110 or 0 gives
// ID_ZOOM_AUTO with 0.
ZoomChoice ZoomChoiceFromSetting(int32_t stored) {
  switch (stored) {
    case 100:
      return {ID_ZOOM_100, 100};
    case 125:
      return {ID_ZOOM_125, 125};
    case 150:
      return {ID_ZOOM_150, 150};
    case 200:
      return {ID_ZOOM_200, 200};
    case 300:
      return {ID_ZOOM_300, 300};
    case 400:
      return {ID_ZOOM_400, 400};
    default:
      return {ID_ZOOM_AUTO, 0};
  }
}

}  // namespace vqx::ui
