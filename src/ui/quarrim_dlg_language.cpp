// Applying a language to the main window, and the language commands.

#include "bench/io_mode.h"
#include "i18n/language_files.h"
#include "i18n/language_texts.h"
#include "sysinfo/settings.h"
#include "sysinfo/version.h"
#include "ui/drive_select_html.h"
#include "ui/quarrim_dlg.h"

namespace vqx::ui {
namespace {

// Below this browser version the page cannot be zoomed.
constexpr int ZOOM_BROWSER_VERSION = 800;

}  // namespace

// Switches the window to the language `name`: menu captions, then marks, then run texts, tooltips
// and page words, and last the stored setting and the window size. currentLangPath is set before
// anything else because the GetLangText lookups that follow read from it. Without a menu bar only
// the captions are skipped; the rest is still applied.
void CQuarrimDlg::ApplyLanguage(std::string name) {
  currentLangPath = i18n::LanguagePath(langFolder, name);
  // Before the test data commands below put it into the title.
  titleDirectMode = GetLangText(i18n::Text::kDirectMode);

  if (Menu* bar = GetMenu()) {
    bar->SetTextAt(kFileMenuPos, GetLangText("Menu", "FILE"));
    bar->SetTextAt(kEditMenuPos, GetLangText("Menu", "EDIT"));
    bar->SetTextAt(kThemeMenuPos, GetLangText("Menu", "THEME"));
    bar->SetTextAt(kHelpMenuPos, GetLangText("Menu", "HELP"));
    bar->SetTextAt(kLanguageMenuPos, i18n::LanguagePopupCaption(GetLangText("Menu", "LANGUAGE")));

    bar->SetTextByCommand(ID_FILE_EXIT, GetLangText("Menu", "FILE_EXIT"));
    bar->SetTextByCommand(ID_EDIT_COPY, GetLangText("Menu", "EDIT_COPY"));
    bar->SetTextByCommand(ID_EDIT_DETAILS, GetLangText(i18n::Text::kEditDetails));
    bar->SetTextByCommand(ID_FILE_SAVE_IMAGE, GetLangText(i18n::Text::kFileSaveImage));
    bar->SetTextByCommand(ID_EDIT_HISTORY, GetLangText(i18n::Text::kEditHistory));
    bar->SetTextByCommand(ID_HELP, GetLangText("Menu", "HELP"));
    bar->SetTextByCommand(ID_HELP_ABOUT, GetLangText("Menu", "HELP_ABOUT"));

    // The test data popup has no command id of its own, so it is reached by its position, the
    // first entry of the File menu.
    if (Menu* file = bar->SubMenuAt(kFileMenuPos)) {
      file->SetTextAt(0, GetLangText("Menu", "TEST_DATA"));
    }
    bar->SetTextByCommand(ID_TEST_MODE_DEFAULT, GetLangText("Menu", "DEFAULT_RANDOM"));
    bar->SetTextByCommand(ID_IO_MODE_CACHED, GetLangText(i18n::Text::kIoCached));
    bar->SetTextByCommand(ID_IO_MODE_DIRECT, GetLangText(i18n::Text::kIoDirect));

    if (Menu* theme = bar->SubMenuAt(kThemeMenuPos)) {
      const std::string zoom = GetLangText("Menu", "ZOOM");
      // Zoom is likewise found by position, as the first entry of the Theme menu. A browser
      // version of 799 greys it out and adds the suffix; 800 leaves it usable.
      if (sysinfo::QueryBrowserVersion() < ZOOM_BROWSER_VERSION) {
        theme->SetTextAt(0, zoom + " [IE8-]");
        theme->EnableAt(0, false);
      } else {
        theme->SetTextAt(0, zoom);
      }
    }
    bar->SetTextByCommand(ID_ZOOM_AUTO, GetLangText("Menu", "AUTO"));
  }

  // The text changes cleared the marks: set them anew.
  UpdateZoomMenuCheck();
  UpdateIoModeMenuCheck();
  // Running the current mode's own handler again restores its mark. Mode 2 is the 0xFF fill and 1
  // the 0x00 fill; 0 and any other value fall back to the random default.
  switch (testDataMode) {
    case 2:
      OnTestModeAllFF();
      break;
    case 1:
      OnTestModeAll00();
      break;
    default:
      OnTestModeDefault();
      break;
  }
  if (Menu* bar = GetMenu()) SetMenu(bar);

  msgStopBenchmark =
      i18n::RunMessageText(currentLangPath, defaultLangPath, i18n::KEY_STOP_BENCHMARK);
  // Each run gets a copy of these texts, so a run that has already started keeps the language it
  // began with.
  runTexts = bench::LoadRunTexts(currentLangPath, defaultLangPath);

  titleTestDrive = GetLangText("Title", "TEST_DRIVE");
  titleTestSize = GetLangText("Title", "TEST_SIZE");
  titleTestNumber = GetLangText("Title", "TEST_NUMBER");
  // The drive list's tooltip also names the chosen drive's models, so it is not set directly from
  // titleTestDrive as the other two are from their titles.
  ShowDriveTitle();
  SetElementTitle("TestNumber", titleTestNumber);
  SetElementTitle("TestSize", titleTestSize);
  ApplyPageTexts();

  // A settings file that cannot be written keeps the choice for this session.
  sysinfo::WriteSetting(settingsPath, sysinfo::KEY_LANGUAGE, name);

  // pageWidth and pageHeight are lengths at 100 % zoom, so both are scaled by the current
  // zoomFactor here.
  SetClientSize(ZoomedLength(pageWidth, zoomFactor), ZoomedLength(pageHeight, zoomFactor), 1);
}

void CQuarrimDlg::ApplyPageTexts() {
  // The language's words are escaped because they are inserted as HTML; only the span around the
  // unit is meant as markup. Both column heads share this one string.
  const std::string unit =
      " <span class=\"unit\">" + HtmlEscape(GetLangText(i18n::Text::kSpeedUnit)) + "</span>";
  SetElementHtml("ReadHead", HtmlEscape(GetLangText(i18n::Text::kReadHead)) + unit);
  SetElementHtml("WriteHead", HtmlEscape(GetLangText(i18n::Text::kWriteHead)) + unit);
  SetElementPlaceholder("Comment", GetLangText(i18n::Text::kCommentHint));
  // Must be filled before RefreshScoreTooltips runs, or the tooltips would still show the drive
  // share in the previous language.
  shareTexts = {GetLangText(i18n::Text::kDriveShare), GetLangText(i18n::Text::kDriveShareUnknown),
                GetLangText(i18n::Text::kMostlyFromMemory)};
  RefreshScoreTooltips();
  // The greyed-out drives' tooltip is the language's refusal.
  if (bench::IsDirect(ioMode)) MarkDriveSelect();
}

void CQuarrimDlg::OnLanguageCommand(uint32_t command) {
  // The command's offset from the base is the index into langNames: base + 3 picks langNames[3].
  // The command must therefore belong to a listed language.
  currentLang = langNames[command - LANGUAGE_COMMAND_BASE];
  ApplyLanguage(currentLang);
  const auto count = static_cast<uint32_t>(langNames.size());
  if (Menu* bar = GetMenu()) {
    if (Menu* languages = bar->SubMenuAt(langMenuPos)) {
      // Positions 0 and 1 are the "A-N" and "O-Z" submenus. Both are given the whole range, since
      // the new choice may be in one while the old mark is in the other.
      for (int pos = 0; pos < 2; ++pos) {
        if (Menu* submenu = languages->SubMenuAt(pos)) {
          submenu->CheckRadioByCommand(LANGUAGE_COMMAND_BASE, LANGUAGE_COMMAND_BASE + count,
                                       command);
        }
      }
    }
  }
}

}  // namespace vqx::ui
