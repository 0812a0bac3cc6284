/*
 * Checks the menu tree by itself, without a window. Most cases start from a fresh SampleBar, a bar
 * with nested popups, and reach its entries either by position within one popup or by command
 * through the whole tree. Changes report through their return value whether the entry was found.
 * The radio cases fix how far a mark reaches: it is set and cleared within a single popup, which
 * matters where a range of commands is spread over several.
 */
#include "platform/menu_model.h"

#include <gtest/gtest.h>

namespace vqx::platform {
namespace {

// File(Test Mode(32815, sep, 32816, 32817), Exit 32771), Theme(Zoom(32801..32803), sep)
Menu SampleBar() {
  Menu bar;
  // The popup lives in the bar, and the returned reference is used to fill it in place; a copy
  // would leave the bar's popup empty.
  Menu& file = bar.AppendPopup("&File");
  Menu& mode = file.AppendPopup("Test Mode");
  mode.AppendItem("Default (Random)", 32815);
  mode.AppendSeparator();
  mode.AppendItem("All 0x00 (0 Fill)", 32816);
  mode.AppendItem("All 0xFF (1 Fill)", 32817);
  file.AppendItem("Exit", 32771);
  Menu& theme = bar.AppendPopup("&Theme");
  Menu& zoom = theme.AppendPopup("Zoom");
  zoom.AppendItem("100%", 32801);
  zoom.AppendItem("125%", 32802);
  zoom.AppendItem("150%", 32803);
  theme.AppendSeparator();
  return bar;
}

TEST(MenuModel, AddressesEntriesByPositionAndCommand) {
  Menu bar = SampleBar();
  ASSERT_EQ(bar.Count(), 2u);
  EXPECT_EQ(bar.ItemAt(1)->text, "&Theme");
  // Both ends are checked: with two entries, 2 is the first position past the end.
  EXPECT_EQ(bar.ItemAt(2), nullptr);
  EXPECT_EQ(bar.ItemAt(-1), nullptr);
  EXPECT_EQ(bar.SubMenuAt(0)->ItemAt(1)->command, 32771u);
  EXPECT_EQ(bar.SubMenuAt(0)->SubMenuAt(1), nullptr);  // an item, not a popup
  ASSERT_NE(bar.FindCommand(32816), nullptr);
  EXPECT_EQ(bar.FindCommand(32816)->text, "All 0x00 (0 Fill)");
  EXPECT_EQ(bar.FindCommand(0), nullptr);  // separators and popups carry no command
  EXPECT_EQ(bar.FindCommand(4242), nullptr);
}

TEST(MenuModel, TextChangeKeepsSubmenuAndClearsMark) {
  Menu bar = SampleBar();
  ASSERT_TRUE(bar.CheckRadioByCommand(32815, 32817, 32816));
  EXPECT_TRUE(bar.SetTextAt(0, "&Datei"));
  ASSERT_NE(bar.SubMenuAt(0), nullptr);
  EXPECT_EQ(bar.SubMenuAt(0)->Count(), 2u);
  EXPECT_TRUE(bar.SetTextByCommand(32816, "Nur 0x00"));
  EXPECT_EQ(bar.FindCommand(32816)->text, "Nur 0x00");
  // Setting a text drops the mark, so whoever renames a marked entry has to mark it again. The
  // submenu of a renamed popup is kept, as the checks above show.
  EXPECT_FALSE(bar.FindCommand(32816)->checked);
  EXPECT_FALSE(bar.SetTextByCommand(4242, "x"));
  EXPECT_FALSE(bar.SetTextAt(7, "x"));
}

TEST(MenuModel, GreyByPositionAndCommand) {
  Menu bar = SampleBar();
  EXPECT_TRUE(bar.EnableAt(1, false));
  EXPECT_FALSE(bar.ItemAt(1)->enabled);
  EXPECT_TRUE(bar.EnableByCommand(32771, false));
  EXPECT_FALSE(bar.FindCommand(32771)->enabled);
  EXPECT_TRUE(bar.EnableByCommand(32771, true));
  EXPECT_TRUE(bar.FindCommand(32771)->enabled);
  EXPECT_FALSE(bar.EnableAt(5, false));
}

TEST(MenuModel, AppendAndRemove) {
  Menu bar = SampleBar();
  Menu* theme = bar.SubMenuAt(1);
  theme->AppendItem("default", 38400);
  theme->AppendItem("blue", 38401);
  // The Zoom popup, the separator and the two new items.
  EXPECT_EQ(theme->Count(), 4u);
  // Called on the bar although the item sits in the Theme popup: the search goes down into
  // submenus. The pointer to that popup stays usable afterwards.
  EXPECT_TRUE(bar.RemoveCommand(38400));
  // The entries behind a removed one move up, so "blue" goes from position 3 to 2.
  EXPECT_EQ(theme->ItemAt(2)->text, "blue");
  EXPECT_FALSE(bar.RemoveCommand(38400));
  EXPECT_TRUE(theme->RemoveAt(0));  // the Zoom popup with its items
  EXPECT_EQ(bar.FindCommand(32801), nullptr);
  EXPECT_FALSE(theme->RemoveAt(9));
}

TEST(MenuModel, RadioMarkStaysWithinItsPopup) {
  Menu bar = SampleBar();
  ASSERT_TRUE(bar.CheckRadioByCommand(32815, 32817, 32817));
  // The zoom range 32801..33807 covers the test-mode commands as well; marking
  // a zoom item from the bar leaves the test-mode popup alone.
  ASSERT_TRUE(bar.CheckRadioByCommand(32801, 33807, 32802));
  EXPECT_TRUE(bar.FindCommand(32802)->checked);
  EXPECT_TRUE(bar.FindCommand(32802)->radio);
  EXPECT_TRUE(bar.FindCommand(32817)->checked);
  ASSERT_TRUE(bar.CheckRadioByCommand(32801, 33807, 32803));
  // Within one popup the new mark takes the old one away.
  EXPECT_FALSE(bar.FindCommand(32802)->checked);
  EXPECT_TRUE(bar.FindCommand(32803)->checked);
  // Outside the range: nothing is marked.
  EXPECT_FALSE(bar.SubMenuAt(0)->CheckRadioByCommand(32815, 32816, 32817));
}

TEST(MenuModel, RadioRangeSplitOverSubmenusEndsWithOneMark) {
  Menu language;
  Menu& an = language.AppendPopup("A-N");
  an.AppendItem("English", 38912);
  an.AppendItem("German", 38913);
  Menu& oz = language.AppendPopup("O-Z");
  oz.AppendItem("Polish", 38914);
  // Called on the parent, which holds only popups; the item is found one level down, in A-N.
  ASSERT_TRUE(language.CheckRadioByCommand(38912, 38915, 38913));
  // Checking on each submenu, as the language command does:
  EXPECT_FALSE(an.CheckRadioByCommand(38912, 38915, 38914));
  EXPECT_TRUE(oz.CheckRadioByCommand(38912, 38915, 38914));
  // A-N has no 38914 and reported false, yet it still cleared its own mark on 38913. Without that,
  // German and Polish would both be checked.
  EXPECT_FALSE(language.FindCommand(38913)->checked);
  EXPECT_TRUE(language.FindCommand(38914)->checked);
}

TEST(MenuModel, CopiesAreDeepAndCompareByContent) {
  Menu bar = SampleBar();
  Menu copy = bar;
  EXPECT_TRUE(copy == bar);
  // The change is made two levels down, where a copy that shared its submenus would alter the
  // original as well.
  copy.SubMenuAt(0)->SubMenuAt(0)->SetTextAt(0, "Random");
  EXPECT_FALSE(copy == bar);
  EXPECT_EQ(bar.FindCommand(32815)->text, "Default (Random)");
}

// The character after a single & is the mnemonic, in the case it is written in. A doubled &&
// stands for one visible & and gives no mnemonic, and a lone & at the end is dropped.
TEST(MenuModel, Mnemonics) {
  struct Case {
    const char* text;
    char mnemonic;
    const char* shown;
  };
  for (const Case& c :
       {Case{"&File", 'F', "File"}, Case{"E&xit", 'x', "Exit"}, Case{"A&&B", 0, "A&B"},
        Case{"Sprache(&Language)", 'L', "Sprache(Language)"}, Case{"Copy", 0, "Copy"},
        Case{"end&", 0, "end"}}) {
    EXPECT_EQ(MnemonicOf(c.text), c.mnemonic) << c.text;
    EXPECT_EQ(StripMnemonic(c.text), c.shown) << c.text;
  }
}

}  // namespace
}  // namespace vqx::platform
