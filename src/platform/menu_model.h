#pragma once
// A menu bar as plain data: popups, command items and separators, addressed by
// position or by command id, with grey state and radio marks. The window's
// native menu bar mirrors it whenever the window is given the menu again
// (SetMenu / DrawMenuBar), so everything above the seam edits menus here.
//
// Texts carry mnemonics as "&": "&File" underlines F, "&&" is a literal "&".

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vqx::platform {

class Menu;

struct MenuItem {
  enum class Kind { kCommand, kPopup, kSeparator };

  Kind kind = Kind::kCommand;
  std::string text;
  uint32_t command = 0;  // 0 for popups and separators
  bool enabled = true;
  bool checked = false;
  bool radio = false;           // the mark is drawn as a radio bullet
  std::unique_ptr<Menu> popup;  // set for kPopup
};

class Menu {
 public:
  Menu() = default;
  Menu(const Menu& other);
  Menu& operator=(const Menu& other);
  Menu(Menu&&) noexcept = default;
  Menu& operator=(Menu&&) noexcept = default;

  std::size_t Count() const { return items_.size(); }
  // nullptr when pos is out of range.
  MenuItem* ItemAt(int pos);
  const MenuItem* ItemAt(int pos) const;
  // The popup at pos; nullptr when pos is not a popup.
  Menu* SubMenuAt(int pos);
  const Menu* SubMenuAt(int pos) const;
  // The first item with this command, searched depth first through popups.
  MenuItem* FindCommand(uint32_t command);
  const MenuItem* FindCommand(uint32_t command) const;

  void AppendItem(std::string text, uint32_t command);
  void AppendSeparator();
  // Appends a popup and returns its (empty) submenu.
  Menu& AppendPopup(std::string text);
  // Removes the entry at pos, with its submenu; false when out of range.
  bool RemoveAt(int pos);
  // Removes the first item with this command (depth first); false when absent.
  bool RemoveCommand(uint32_t command);

  // Text changes keep a popup's submenu and clear the entry's mark.
  bool SetTextAt(int pos, std::string text);
  bool SetTextByCommand(uint32_t command, std::string text);

  bool EnableAt(int pos, bool enabled);
  bool EnableByCommand(uint32_t command, bool enabled);

  // Radio mark by command: the popup (searched from here) that holds `checked`
  // gets the bullet on `checked` and loses the marks of its other items whose
  // commands lie in [first, last]; other popups keep theirs. When `checked` is
  // not in this subtree, every mark in the range here is cleared and the call
  // returns false, so a range split over submenus, checked on each, ends with
  // exactly one mark.
  bool CheckRadioByCommand(uint32_t first, uint32_t last, uint32_t checked);

  // Structural comparison (texts, commands, states, submenus).
  bool operator==(const Menu& other) const;

 private:
  std::vector<MenuItem> items_;
};

// "&File" -> 'F' (upper case as written); 0 when the text has no mnemonic.
char MnemonicOf(const std::string& text);
// The text as shown, without mnemonic markers: "&File" -> "File", "A&&B" -> "A&B".
std::string StripMnemonic(const std::string& text);

}  // namespace vqx::platform
