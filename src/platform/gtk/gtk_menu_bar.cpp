/*
 * Turns a menu model into GTK widgets by walking it recursively, each popup filling its own
 * submenu. A command item gets a heap record with the callback, context, command number and mark
 * as they were when the bar was built, and the widget's signal connection owns that record. A
 * later change to the model therefore shows only in a newly built bar.
 */
#include "platform/gtk/gtk_menu_bar.h"

#include <gtk/gtk.h>

namespace vqx::platform::gtk {
namespace {

struct ItemData {
  MenuActivate activate;
  void* context;
  uint32_t command;
  bool checked;
};

void OnActivate(GtkMenuItem* item, gpointer data) {
  auto* d = static_cast<ItemData*>(data);
  if (GTK_IS_CHECK_MENU_ITEM(item)) {
    // The mark follows the menu model, not the click.
    g_signal_handlers_block_by_func(item, reinterpret_cast<gpointer>(OnActivate), data);
    // GTK has already flipped the item when this handler runs, so the stored mark is put back.
    // Changing the state emits "activate" again; without the block the handler would re-enter
    // itself.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), d->checked);
    g_signal_handlers_unblock_by_func(item, reinterpret_cast<gpointer>(OnActivate), data);
  }
  d->activate(d->context, d->command);
}

void FreeItemData(gpointer data, GClosure*) {
  delete static_cast<ItemData*>(data);
}

void Fill(GtkWidget* shell, const Menu& menu, MenuActivate activate, void* context) {
  for (int pos = 0; pos < static_cast<int>(menu.Count()); ++pos) {
    const MenuItem& item = *menu.ItemAt(pos);
    GtkWidget* widget = nullptr;
    switch (item.kind) {
      case MenuItem::Kind::kSeparator:
        widget = gtk_separator_menu_item_new();
        break;
      case MenuItem::Kind::kPopup: {
        widget = gtk_menu_item_new_with_mnemonic(GtkMnemonicLabel(item.text).c_str());
        GtkWidget* sub = gtk_menu_new();
        if (item.popup) Fill(sub, *item.popup, activate, context);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), sub);
        break;
      }
      case MenuItem::Kind::kCommand: {
        const std::string label = GtkMnemonicLabel(item.text);
        // An unmarked radio item still needs the check widget, to draw its empty circle.
        if (item.checked || item.radio) {
          widget = gtk_check_menu_item_new_with_mnemonic(label.c_str());
          gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(widget), item.radio);
          // Must come before the handler is connected: setting the mark emits "activate", which
          // would run the command during the build.
          gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
        } else {
          widget = gtk_menu_item_new_with_mnemonic(label.c_str());
        }
        auto* data = new ItemData{activate, context, item.command, item.checked};
        g_signal_connect_data(widget, "activate", G_CALLBACK(OnActivate), data, FreeItemData,
                              GConnectFlags(0));
        break;
      }
    }
    gtk_widget_set_sensitive(widget, item.enabled);
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), widget);
  }
}

}  // namespace

std::string GtkMnemonicLabel(const std::string& text) {
  std::string label;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A lone & at the end marks no letter and is dropped: "A&" gives "A", while "&&&B" gives
    // "&_B".
    if (c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        label += '&';
        ++i;
      } else if (i + 1 < text.size()) {
        label += '_';
      }
    } else if (c == '_') {
      label += "__";
    } else {
      label += c;
    }
  }
  return label;
}

GtkWidget* BuildMenuBar(const Menu& menu, MenuActivate activate, void* context) {
  GtkWidget* bar = gtk_menu_bar_new();
  Fill(bar, menu, activate, context);
  return bar;
}

}  // namespace vqx::platform::gtk
