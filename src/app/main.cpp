// vqx: the window front end of the disk benchmark.

#include <cstdio>
#include <memory>

#include "app/quarrim_app.h"
#include "app/startup_services.h"
#include "platform/gtk/clipboard.h"
#include "platform/gtk/dark_preference.h"
#include "platform/gtk/gtk_app.h"
#include "platform/gtk/termination_signals.h"
#include "platform/gtk/webkit_version.h"
#include "platform/standard_streams.h"
#include "sysinfo/engine_version_source.h"
#include "sysinfo/version.h"
#include "ui/html_dialog_ex.h"
#include "ui/quarrim_dlg.h"

int main(int argc, char** argv) {
  // First of all: GTK's display connection or a wake-up descriptor on a
  // closed stream's number would get whatever is printed to it.
  if (const vqx::platform::Status open = vqx::platform::OpenClosedStandardStreams(); !open) {
    std::fprintf(stderr, "vqx: a closed standard stream could not be put on /dev/null\n"
                         "vqx: %s: /dev/null\n", open.error().message().c_str());
    return 1;
  }
  if (!vqx::platform::gtk::InitGtk(&argc, &argv)) {
    std::fprintf(stderr, "vqx: cannot open a display (vqx-cli runs without one)\n");
    return 1;
  }
  const auto webkit = vqx::platform::gtk::RunningWebKitVersion();
  vqx::sysinfo::EngineVersionSource versions({webkit.major, webkit.minor, webkit.micro});
  vqx::sysinfo::SetVersionSource(&versions);

  const std::unique_ptr<vqx::platform::HtmlWindowFactory> windows =
      vqx::platform::gtk::MakeHtmlWindowFactory();
  vqx::ui::CDHtmlDialogEx::SetWindowFactory(windows.get());
  // The dark theme darkens the menu bars and message boxes as well.
  vqx::ui::CDHtmlMainDialog::SetDarkPreference(&vqx::platform::gtk::GtkDarkPreference());

  // A signal ends the program like the close box would, stopping a run first
  // so that its test file does not stay behind.
  vqx::platform::gtk::OnTerminationSignal([] { vqx::ui::CQuarrimDlg::EndSession(); });

  vqx::app::CQuarrimApp app;
  vqx::app::SystemStartup system;
  app.InitInstance(system);
  // The copied report stays available once the program has gone, when the
  // desktop runs a clipboard manager.
  vqx::platform::gtk::StoreClipboard();

  vqx::ui::CDHtmlMainDialog::SetDarkPreference(nullptr);
  vqx::ui::CDHtmlDialogEx::SetWindowFactory(nullptr);
  vqx::sysinfo::SetVersionSource(nullptr);
  return 0;
}
