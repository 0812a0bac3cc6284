/*
 * Edits a menu tree held by value: a vector of items, where a popup item owns its submenu, so
 * copying, comparing and searching recurse through the popups. Position calls go through ItemAt,
 * which does the range check, and most command calls go through FindCommand. Pointers to items
 * point into the vector, so adding or removing entries of that menu can invalidate them.
 */
#include "platform/menu_model.h"

#include <cctype>
#include <utility>

namespace vqx::platform {
namespace {

// The unique_ptr in popup rules out a plain item copy, so the fields are copied by hand and the
// submenu is cloned through Menu's copy constructor. A field added to MenuItem has to be added
// here and in operator==, or copies lose it silently.
MenuItem CopyItem(const MenuItem& item) {
  MenuItem copy;
  copy.kind = item.kind;
  copy.text = item.text;
  copy.command = item.command;
  copy.enabled = item.enabled;
  copy.checked = item.checked;
  copy.radio = item.radio;
  if (item.popup) copy.popup = std::make_unique<Menu>(*item.popup);
  return copy;
}

// Popups and separators carry command 0, so 0 is outside the range even when first is 0.
bool InRange(uint32_t command, uint32_t first, uint32_t last) {
  return command != 0 && command >= first && command <= last;
}

// Clears the marks of commands in [first, last] in `menu` and its popups.
void ClearRange(Menu& menu, uint32_t first, uint32_t last) {
  for (int pos = 0; pos < static_cast<int>(menu.Count()); ++pos) {
    MenuItem* item = menu.ItemAt(pos);
    if (item->popup) {
      ClearRange(*item->popup, first, last);
    } else if (item->kind == MenuItem::Kind::kCommand && InRange(item->command, first, last)) {
      item->checked = false;
    }
  }
}

}  // namespace

Menu::Menu(const Menu& other) {
  items_.reserve(other.items_.size());
  for (const auto& item : other.items_) items_.push_back(CopyItem(item));
}

Menu& Menu::operator=(const Menu& other) {
  if (this != &other) {
    // The full copy is made before the old items go, so a menu can be assigned from one of its own
    // submenus, which the move would otherwise destroy while it is being read.
    Menu copy(other);
    items_ = std::move(copy.items_);
  }
  return *this;
}

MenuItem* Menu::ItemAt(int pos) {
  if (pos < 0 || pos >= static_cast<int>(items_.size())) return nullptr;
  return &items_[static_cast<std::size_t>(pos)];
}

const MenuItem* Menu::ItemAt(int pos) const {
  return const_cast<Menu*>(this)->ItemAt(pos);
}

Menu* Menu::SubMenuAt(int pos) {
  MenuItem* item = ItemAt(pos);
  return item ? item->popup.get() : nullptr;
}

const Menu* Menu::SubMenuAt(int pos) const {
  return const_cast<Menu*>(this)->SubMenuAt(pos);
}

MenuItem* Menu::FindCommand(uint32_t command) {
  // Without this check, 0 would match a command item that was left with the default id.
  if (command == 0) return nullptr;
  for (auto& item : items_) {
    if (item.kind == MenuItem::Kind::kCommand && item.command == command) return &item;
    if (item.popup) {
      if (MenuItem* found = item.popup->FindCommand(command)) return found;
    }
  }
  return nullptr;
}

const MenuItem* Menu::FindCommand(uint32_t command) const {
  return const_cast<Menu*>(this)->FindCommand(command);
}

void Menu::AppendItem(std::string text, uint32_t command) {
  MenuItem item;
  item.text = std::move(text);
  item.command = command;
  items_.push_back(std::move(item));
}

void Menu::AppendSeparator() {
  MenuItem item;
  item.kind = MenuItem::Kind::kSeparator;
  items_.push_back(std::move(item));
}

Menu& Menu::AppendPopup(std::string text) {
  MenuItem item;
  item.kind = MenuItem::Kind::kPopup;
  item.text = std::move(text);
  item.popup = std::make_unique<Menu>();
  items_.push_back(std::move(item));
  // The submenu lives on the heap, so this reference stays good when items_ grows and moves its
  // items; it ends with the removal of the entry.
  return *items_.back().popup;
}

bool Menu::RemoveAt(int pos) {
  if (!ItemAt(pos)) return false;
  items_.erase(items_.begin() + pos);
  return true;
}

bool Menu::RemoveCommand(uint32_t command) {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].kind == MenuItem::Kind::kCommand && items_[i].command == command) {
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
    if (items_[i].popup && items_[i].popup->RemoveCommand(command)) return true;
  }
  return false;
}

bool Menu::SetTextAt(int pos, std::string text) {
  MenuItem* item = ItemAt(pos);
  if (!item || item->kind == MenuItem::Kind::kSeparator) return false;
  item->text = std::move(text);
  item->checked = false;
  return true;
}

bool Menu::SetTextByCommand(uint32_t command, std::string text) {
  MenuItem* item = FindCommand(command);
  if (!item) return false;
  item->text = std::move(text);
  item->checked = false;
  return true;
}

bool Menu::EnableAt(int pos, bool enabled) {
  MenuItem* item = ItemAt(pos);
  if (!item) return false;
  item->enabled = enabled;
  return true;
}

bool Menu::EnableByCommand(uint32_t command, bool enabled) {
  MenuItem* item = FindCommand(command);
  if (!item) return false;
  item->enabled = enabled;
  return true;
}

// First finds the menu that directly holds `checked`, then changes marks in that menu alone. With
// 10 to 12 in one popup and 13 in another, checking 11 over 10 to 13 clears 10 and 12 and leaves
// 13 as it was.
bool Menu::CheckRadioByCommand(uint32_t first, uint32_t last, uint32_t checked) {
  // The popup that directly holds `checked`.
  Menu* holder = nullptr;
  MenuItem* target = nullptr;
  std::vector<Menu*> pending{this};
  while (!pending.empty() && !holder) {
    Menu* menu = pending.back();
    pending.pop_back();
    for (auto& item : menu->items_) {
      if (item.kind == MenuItem::Kind::kCommand && item.command == checked && checked != 0) {
        holder = menu;
        target = &item;
        break;
      }
      if (item.popup) pending.push_back(item.popup.get());
    }
  }
  // A `checked` that exists but lies outside [first, last] counts as absent: the range is cleared
  // in the whole subtree and no item gets the mark.
  if (!holder || !InRange(checked, first, last)) {
    ClearRange(*this, first, last);
    return false;
  }
  for (auto& item : holder->items_) {
    if (item.kind == MenuItem::Kind::kCommand && InRange(item.command, first, last)) {
      item.checked = false;
    }
  }
  target->checked = true;
  target->radio = true;
  return true;
}

bool Menu::operator==(const Menu& other) const {
  if (items_.size() != other.items_.size()) return false;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const MenuItem& a = items_[i];
    const MenuItem& b = other.items_[i];
    if (a.kind != b.kind || a.text != b.text || a.command != b.command || a.enabled != b.enabled ||
        a.checked != b.checked || a.radio != b.radio) {
      return false;
    }
    if (static_cast<bool>(a.popup) != static_cast<bool>(b.popup)) return false;
    if (a.popup && !(*a.popup == *b.popup)) return false;
  }
  return true;
}

// Reads pairs from the left, so "A&&B &C" skips the "&&" and gives 'C'. A lone "&" at the end has
// nothing to underline and gives 0.
char MnemonicOf(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return text[i + 1];
  }
  return 0;
}

std::string StripMnemonic(const std::string& text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // The character after "&" is copied without being examined, which turns "&&" into one "&";
      // an "&" at the very end is dropped.
      if (i + 1 < text.size()) shown += text[++i];
      continue;
    }
    shown += text[i];
  }
  return shown;
}

}  // namespace vqx::platform
