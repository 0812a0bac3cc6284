// Message boxes and the clipboard on a real display (run under with_xvfb.sh
// and with_weston.sh): a termination signal closes a waiting box, and the
// clipboard holds the text as UTF-8, where the display has one.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <csignal>
#include <string>

#include "platform/gtk/clipboard.h"
#include "platform/gtk/gtk_app.h"
#include "platform/gtk/gtk_html_window.h"
#include "platform/gtk/ownerless_message_box.h"
#include "platform/gtk/termination_signals.h"

namespace vqx::platform::gtk {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Answers every open dialog: the way out when a signal did not close a box.
bool timedOut = false;
gboolean AnswerOpenDialogs(gpointer) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (GTK_IS_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      timedOut = true;
      gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
    }
  }
  g_list_free(windows);
  return G_SOURCE_CONTINUE;
}

gboolean RaiseTerm(gpointer) {
  raise(SIGTERM);
  return G_SOURCE_REMOVE;
}

struct NoEvents final : HtmlWindowEvents {
  void OnMenuCommand(uint32_t) override {}
  bool OnKeyPress(const KeyPress&) override { return false; }
  bool OnPageClick(const std::string&) override { return false; }
  void OnDocumentLoaded(const std::string&) override {}
  void OnCloseRequest() override {}
  void OnWindowDestroyed() override {}
};

bool DisplayHasASeat() {
  return gdk_display_get_default_seat(gdk_display_get_default()) != nullptr;
}

TEST(ClipboardTest, HoldsTheTextAsUtf8) {
  if (!DisplayHasASeat()) GTEST_SKIP() << "a display without a seat has no clipboard";
  ASSERT_TRUE(SetClipboardText("Line 1\n  Caf\xc3\xa9 : 12.345 MB/s\n  "));
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  g_autofree gchar* text = gtk_clipboard_wait_for_text(clipboard);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Line 1\n  Caf\xc3\xa9 : 12.345 MB/s\n  ");

  // Bytes that are not UTF-8 (a comment pasted from elsewhere) cannot make
  // the clipboard refuse the report.
  ASSERT_TRUE(SetClipboardText("bad \xff byte"));
  g_autofree gchar* repaired = gtk_clipboard_wait_for_text(clipboard);
  ASSERT_NE(repaired, nullptr);
  EXPECT_STREQ(repaired, "bad \xef\xbf\xbd byte");
}

// A Wayland compositor without a seat (a headless one): no clipboard, and
// the copy says so instead of crashing inside GTK, also at exit.
TEST(ClipboardTest, ADisplayWithoutASeatHasNone) {
  if (DisplayHasASeat()) GTEST_SKIP() << "this display has a seat";
  EXPECT_FALSE(SetClipboardText("Sequential Read : 1.000 MB/s"));
  StoreClipboard();
}

TEST(MessageBoxTest, ATerminationSignalClosesAWaitingBoxAndEveryLaterOne) {
  int signals = 0;
  OnTerminationSignal([&] { ++signals; });
  const guint rescue = g_timeout_add(8000, AnswerOpenDialogs, nullptr);

  // A start-up message nobody answers.
  g_timeout_add(500, RaiseTerm, nullptr);
  auto start = Clock::now();
  ShowOwnerlessMessageBox("Not Found \"Main.html\".", "vqx");
  EXPECT_FALSE(timedOut) << "the box stayed open after SIGTERM";
  EXPECT_LT(SecondsSince(start), 5.0);
  EXPECT_EQ(signals, 1);

  // The program is ending: a box asked for now does not wait for anyone.
  start = Clock::now();
  ShowOwnerlessMessageBox("later", "vqx");
  GtkHtmlWindowFactory factory;
  NoEvents events;
  auto window = factory.Create(events, nullptr);
  window->ShowMessageBox("a window's box", "vqx");
  EXPECT_FALSE(timedOut);
  EXPECT_LT(SecondsSince(start), 2.0);
  g_source_remove(rescue);
}

}  // namespace
}  // namespace vqx::platform::gtk

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!vqx::platform::gtk::InitGtk(&argc, &argv)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
