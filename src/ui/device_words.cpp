/*
 * Collects the wording of a device summary from the texts of the window passed in, so the details
 * page and the main page's drive tooltip each describe a drive in their own window's language.
 */
#include "ui/device_words.h"

namespace vqx::ui {

bench::DeviceWords DeviceWordsOf(const CDHtmlDialogEx& window) {
  using i18n::Text;
  bench::DeviceWords words;
  words.modelUnknown = window.GetLangText(Text::kDeviceModelUnknown);
  words.rotational = window.GetLangText(Text::kDeviceRotational);
  words.nonRotational = window.GetLangText(Text::kDeviceNonRotational);
  words.inMemory = window.GetLangText(Text::kDeviceInMemory);
  words.network = window.GetLangText(Text::kDeviceNetwork);
  words.fuse = window.GetLangText(Text::kDeviceFuse);
  words.noBlockDevice = window.GetLangText(Text::kDeviceNoBlockDevice);
  words.unknown = window.GetLangText(Text::kDeviceUnknown);
  return words;
}

}  // namespace vqx::ui
