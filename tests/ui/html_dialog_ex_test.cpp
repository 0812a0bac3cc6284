/*
 * Drives the HTML dialog base class, and the main dialog built on it, through a fake window
 * instead of a real browser. The fixture installs a window factory before a dialog opens, and
 * InitModal or CreateModeless then takes its window from there. From that point a test works from
 * both ends: calls on the dialog leave records in the window, such as operations, resizes and
 * navigations, while simulated clicks, keys, timers and page loads travel back into the dialog's
 * handlers. Page values pass through DoDataExchange in either direction, and OpenPage has to come
 * first where a test reads them back.
 */
#include "ui/html_dialog_ex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "platform/ini_file.h"

#include "support/fake_html_window.h"
#include "ui/html_main_dialog.h"

namespace vqx::ui {
namespace {

using platform::KeyPress;
using platform::Size;
using test::ElementOp;
using test::FakeHtmlWindow;
using test::FakeHtmlWindowFactory;

constexpr uint32_t kCommandAbout = 32772;
// PostMessage and TestDialog's message map must use the same number, or the posted notes reach no
// handler.
constexpr uint32_t WM_TEST_NOTE = 0x401;

// A concrete dialog whose bound fields, logs and counters are public, so a test can set what goes
// to the page and see what came back. It can live on the stack for modal use, but must come from
// new when opened modeless, because closing it then deletes it.
class TestDialog : public CDHtmlDialogEx {
 public:
  explicit TestDialog(CDHtmlDialogEx* parent = nullptr, bool* deleted = nullptr)
      : CDHtmlDialogEx(131, 105, parent), deleted_(deleted) {}
  // The flag outlives the dialog, so a test can still learn that a modeless dialog deleted itself
  // when the object can no longer be touched.
  ~TestDialog() override {
    if (deleted_) *deleted_ = true;
  }

  // Bound to the same select element as driveIndex: one field carries the option's value, the
  // other its position.
  std::string drive = "C";
  int32_t driveIndex = 0;
  std::string comment = "note";
  std::string version = "3.0";
  std::vector<std::string> clicks;
  std::vector<std::string> notes;
  // What the click handler returns: 1 makes the fake window's Click report true, 0 makes it report
  // false.
  int clickResult = 1;
  int okCalls = 0;
  int copyCalls = 0;
  std::function<void()> onInit;

  using CDHtmlDialogEx::OnCancel;

 protected:
  bool OnInitDialog() override {
    CDHtmlDialogEx::OnInitDialog();
    if (onInit) onInit();
    return true;
  }
  // The order matters when writing. The value goes out first and the index second, so the index
  // wins if the two disagree. The ids named here are also the ones OpenPage binds, with TestDrive
  // listed once although it is exchanged twice.
  void DoDataExchange(DataExchange& dx) override {
    DDX_DHtml_SelectValue(dx, "TestDrive", drive);
    DDX_DHtml_SelectIndex(dx, "TestDrive", driveIndex);
    DDX_DHtml_ElementValue(dx, "Comment", comment);
    DDX_DHtml_ElementInnerText(dx, "Version", version);
  }
  // The three entries share one handler, which logs the table's name for the element. The handler
  // captures this, so the map must not be used after the dialog is gone.
  DHtmlEventMap GetDHtmlEventMap() override {
    auto handler = [this](const std::string& element) {
      clicks.push_back(element);
      // Pulls the page's current values into the fields before returning, so a test can check them
      // right after a click.
      UpdateData(true);
      return clickResult;
    };
    return {{"All", handler}, {"TestDrive", handler}, {"Link", handler}};
  }
  MessageMap GetMessageMap() override {
    MessageMap map = {
        OnCommandEntry(kCommandCopy, [this] { ++copyCalls; }),
        OnMessageEntry(WM_TEST_NOTE,
                       [this](const WindowMessage& m) {
                         // The payload must hold exactly a std::string. any_cast throws
                         // std::bad_any_cast for any other type, a const char* included.
                         notes.push_back(std::any_cast<std::string>(m.payload));
                       }),
    };
    // Without the base entries this override would replace the base map, and the messages it
    // handles would be lost to this dialog.
    for (auto& entry : CDHtmlDialogEx::GetMessageMap()) map.push_back(std::move(entry));
    return map;
  }
  // Counts without calling the base version, so an OK command leaves the dialog open.
  void OnOK() override { ++okCalls; }

 private:
  // Not owned and may be null; when set, it must stay valid until the destructor has run.
  bool* deleted_;
};

// An owner with a menu, the way the main window has one.
std::unique_ptr<Menu> OwnerMenu() {
  // The bar's position 0 is File and position 1 is Help. About sits one level down, so a lookup by
  // command has to search the popups too. The caller hands the bar over through SetMenu.
  auto bar = std::make_unique<Menu>();
  bar->AppendPopup("&File").AppendItem("Exit", 32771);
  bar->AppendPopup("&Help").AppendItem("About VeskQuarrimX", kCommandAbout);
  return bar;
}

class HtmlDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { CDHtmlDialogEx::SetWindowFactory(&factory); }
  // Both hooks are static and outlast a single test. The factory dies with the fixture, and a
  // command handler may capture a test's locals by reference, so neither may stay installed for
  // the next test.
  void TearDown() override {
    CDHtmlDialogEx::SetWindowFactory(nullptr);
    CDHtmlDialogEx::SetApplicationCommandHandler(nullptr);
  }
  // Returns the window InitModal has just created. The factory holds it, so the reference is dead
  // once the dialog's window is destroyed. EXPECT is used because gtest's ASSERT macros need a
  // function that returns void.
  FakeHtmlWindow& Open(TestDialog& dlg) {
    EXPECT_TRUE(dlg.InitModal());
    return *factory.Last();
  }
  FakeHtmlWindowFactory factory;
};

TEST_F(HtmlDialogTest, PaddedHtmlPutsOneNonBreakingSpaceFirst) {
  TestDialog dlg;
  FakeHtmlWindow& w = Open(dlg);
  w.AddElement("Message");
  // Even an empty text gets the entity, so a padded write does not leave the element without
  // content.
  dlg.SetElementHtmlPadded("Message", "");
  EXPECT_EQ(w.Element("Message")->innerHtml, "&nbsp;");
  dlg.SetElementHtmlPadded("Message", "abc");
  EXPECT_EQ(w.Element("Message")->innerHtml, "&nbsp;abc");
  // Markup in the text stays markup, as inner HTML.
  dlg.SetElementHtml("Message", "<b>x</b>");
  EXPECT_EQ(w.Element("Message")->innerHtml, "<b>x</b>");
}

TEST_F(HtmlDialogTest, ElementOperationsWriteTheirProperty) {
  TestDialog dlg;
  FakeHtmlWindow& w = Open(dlg);
  w.AddElement("All");
  w.AddSelect("TestSize", {"50", "100"});
  dlg.SetElementProperty("All", PROPERTY_CLASS_NAME, "button2");
  dlg.SetElementProperty("All", PROPERTY_TITLE, "Stop");
  dlg.SetElementTitle("TestSize", "Test Size");
  // The flag works as an integer truth value: -1 disables the select, and 0 below enables it
  // again.
  dlg.SetSelectDisabled("TestSize", -1);
  dlg.SetElementStyle("All", "background-position-x", "-150px");
  EXPECT_EQ(w.Element("All")->className, "button2");
  EXPECT_EQ(w.Element("All")->title, "Stop");
  EXPECT_EQ(w.Element("All")->style["background-position-x"], "-150px");
  EXPECT_EQ(w.Element("TestSize")->title, "Test Size");
  EXPECT_TRUE(w.Element("TestSize")->disabled);
  dlg.SetSelectDisabled("TestSize", 0);
  EXPECT_FALSE(w.Element("TestSize")->disabled);
  // A property id this layer does not know writes nothing.
  const auto before = w.ops.size();
  dlg.SetElementProperty("All", 12345, "x");
  EXPECT_EQ(w.ops.size(), before);
}

TEST_F(HtmlDialogTest, MissingIdsAreSilent) {
  TestDialog dlg;
  FakeHtmlWindow& w = Open(dlg);
  w.AddElement("Other");
  dlg.SetElementHtml("Nope", "x");
  dlg.SetElementHtmlPadded("Nope", "x");
  dlg.SetElementProperty("Nope", PROPERTY_CLASS_NAME, "x");
  dlg.SetElementProperty("Nope", PROPERTY_TITLE, "x");
  dlg.SetElementTitle("Nope", "x");
  dlg.SetSelectDisabled("Nope", -1);
  dlg.SetSelectDisabled("Other", -1);  // not a select
  dlg.SetElementOuterHtml("Nope", "<p>");
  dlg.SetElementStyle("Nope", "color", "red");
  dlg.UpdateData(false);
  // Guards the loop below, which would pass without checking anything if failed lookups were not
  // recorded.
  ASSERT_FALSE(w.ops.empty());
  // This covers the select operation on "Other" as well: an element of the wrong kind must not
  // count as found.
  for (const ElementOp& op : w.ops) EXPECT_FALSE(op.found) << op.id << " " << op.op;
  EXPECT_FALSE(dlg.HasElement("Nope"));
  EXPECT_TRUE(w.MessageBoxes().empty());
  EXPECT_FALSE(w.Element("Other")->disabled);
  // Reading a missing element keeps the field.
  dlg.drive = "Q";
  dlg.UpdateData(true);
  EXPECT_EQ(dlg.drive, "Q");
}

TEST_F(HtmlDialogTest, OperationsBeforeTheWindowExistsDoNothing) {
  TestDialog dlg;
  dlg.SetElementHtml("Message", "x");
  dlg.SetClientSize(10, 10, 0);
  EXPECT_FALSE(dlg.UpdateData(true));
  EXPECT_EQ(dlg.GetWindowText(), "");
  // None of the calls above may create a window as a side effect.
  EXPECT_EQ(factory.created, 0);
}

TEST_F(HtmlDialogTest, ClientSizeUnchangedMeansNoResize) {
  TestDialog dlg;
  FakeHtmlWindow& w = Open(dlg);
  // Set directly, so it leaves no entry in resizes. The frame takes 8 by 30 pixels, which makes
  // 408x350 exactly the size the next call would ask for.
  w.windowSize = {408, 350};  // no menu bar: client 400x320
  dlg.SetClientSize(400, 320, 0);
  EXPECT_TRUE(w.resizes.empty());
}

TEST_F(HtmlDialogTest, ClientSizeOneResizeWhenTheFrameIsAsExpected) {
  TestDialog dlg;
  FakeHtmlWindow& w = Open(dlg);
  dlg.SetMenu(OwnerMenu());
  dlg.SetClientSize(400, 320, 0);
  ASSERT_EQ(w.resizes.size(), 1u);
  // Width is 400 + 8 for the frame. Height is 320 + 30 for the frame + 20 for one menu line = 370.
  EXPECT_EQ(w.resizes[0], (Size{408, 370}));
  EXPECT_EQ(w.ClientSize(), (Size{400, 320}));
}

TEST_F(HtmlDialogTest, SecondResizeAddsExactlyTheMissingHeight) {
  TestDialog dlg;
  FakeHtmlWindow& w = Open(dlg);
  dlg.SetMenu(OwnerMenu());
  // The bar wraps to two lines below 500 pixels, three below 300.
  w.menuBarLinesAt = [](int width) { return width < 300 ? 3 : width < 500 ? 2 : 1; };
  dlg.SetClientSize(400, 320, 0);
  // At 408 pixels wide the bar takes two lines, 40 pixels, so the first resize leaves a client
  // height of 370 - 30 - 40 = 300. The missing 20 are added to the window height, giving 390.
  ASSERT_EQ(w.resizes.size(), 2u);
  EXPECT_EQ(w.resizes[0], (Size{408, 370}));
  EXPECT_EQ(w.resizes[1], (Size{408, 390}));
  EXPECT_EQ(w.ClientSize(), (Size{400, 320}));

  // With an extra menu line the first attempt is already right.
  w.resizes.clear();
  // Moves the window away from the right size; otherwise the client area would already be 400x320
  // and no resize would be recorded.
  w.windowSize = {100, 100};
  dlg.SetClientSize(400, 320, 1);
  ASSERT_EQ(w.resizes.size(), 1u);
  // The extra line is counted in advance: 320 + 30 + 20 + 20 = 390, which fits the wrapped bar at
  // once.
  EXPECT_EQ(w.resizes[0], (Size{408, 390}));
}

TEST_F(HtmlDialogTest, WidthIsNotCorrectedTheSecondTime) {
  TestDialog dlg;
  FakeHtmlWindow& w = Open(dlg);
  dlg.SetMenu(OwnerMenu());
  // The real frame is wider than the window metrics predict, and the bar wraps.
  w.frame = {20, 30};
  w.frameEstimate = Size{8, 30};
  w.menuBarLinesAt = [](int) { return 2; };
  // The first resize trusts the estimated frame width of 8 and asks for 408, but the real frame
  // takes 20, leaving a client width of 388. The second resize repairs the 20 pixels of height
  // lost to the wrapped bar and repeats the width as it was, so the client stays 12 pixels too
  // narrow.
  dlg.SetClientSize(400, 320, 0);
  ASSERT_EQ(w.resizes.size(), 2u);
  EXPECT_EQ(w.resizes[0], (Size{408, 370}));
  EXPECT_EQ(w.resizes[1], (Size{408, 390}));
  EXPECT_EQ(w.ClientSize(), (Size{388, 320}));
}

TEST_F(HtmlDialogTest, OpenPageSizesToTheZoomedPageAndLoadsAFileUri) {
  struct Case {
    double zoom;
    int width, height;
    Size client;
  };
  // The page size is multiplied by the zoom and cut to whole pixels: 401 at 1.5 is 601.5 and
  // becomes 601.
  for (const Case& c : {Case{1.0, 400, 320, {400, 320}}, Case{1.25, 400, 320, {500, 400}},
                        Case{1.5, 401, 320, {601, 480}}, Case{3.0, 400, 320, {1200, 960}}}) {
    TestDialog dlg;
    FakeHtmlWindow& w = Open(dlg);
    dlg.zoomFactor = c.zoom;
    dlg.OpenPage(c.width, c.height, "/opt/my vqx #2/VqxResource/dialog/Main.html");
    EXPECT_EQ(w.ClientSize(), c.client) << c.zoom;
    ASSERT_EQ(w.navigations.size(), 1u);
    // The space and the # must be escaped. A bare # would start a fragment and cut the path short.
    EXPECT_EQ(w.navigations[0], "file:///opt/my%20vqx%20%232/VqxResource/dialog/Main.html");
    EXPECT_NE(std::find(w.events.begin(), w.events.end(), "Center"), w.events.end());
  }
}

TEST_F(HtmlDialogTest, ZoomedLengthTruncatesAnUnsignedProduct) {
  // The product is 601.5, which rounding would turn into 602. Likewise 3 at 0.5 is 1.5 and gives
  // 1.
  EXPECT_EQ(ZoomedLength(401, 1.5), 601);
  EXPECT_EQ(ZoomedLength(320, 1.25), 400);
  EXPECT_EQ(ZoomedLength(333, 1.0), 333);
  EXPECT_EQ(ZoomedLength(3, 0.5), 1);
}

TEST_F(HtmlDialogTest, OpenPageTellsThePageWhatToReport) {
  TestDialog dlg;
  FakeHtmlWindow& w = Open(dlg);
  dlg.OpenPage(480, 160, "/r/About.html");
  // Taken from DoDataExchange in the order of first use, without repeats. The click names below
  // follow the order of the event table.
  EXPECT_EQ(w.boundIds, (std::vector<std::string>{"TestDrive", "Comment", "Version"}));
  EXPECT_EQ(w.clickNames, (std::vector<std::string>{"All", "TestDrive", "Link"}));
}

TEST_F(HtmlDialogTest, PageReadyOnlyForPageUrls) {
  struct Case {
    const char* url;
    bool shown;
  };
  // The extension test is case-sensitive and .htm does not satisfy it, while a res: address counts
  // without any extension.
  for (const Case& c : {Case{"about:blank", false}, Case{"file:///r/x.htm", false},
                        Case{"file:///r/Main.html", true}, Case{"res://app.exe/dlg", true},
                        Case{"file:///r/MAIN.HTML", false}}) {
    TestDialog dlg;
    FakeHtmlWindow& w = Open(dlg);
    w.AddElement("Version");
    w.CompleteDocument(std::string(c.url));
    EXPECT_EQ(w.visible, c.shown) << c.url;
    EXPECT_EQ(dlg.pageShown, c.shown ? 1 : 0) << c.url;
    // No test code calls UpdateData here: completing a real page is what sends the fields to it,
    // along with showing the window and setting pageShown.
    EXPECT_EQ(w.Element("Version")->innerText, c.shown ? "3.0" : "") << c.url;
  }
}

TEST_F(HtmlDialogTest, DataExchangeBothWays) {
  TestDialog dlg;
  FakeHtmlWindow& w = Open(dlg);
  dlg.OpenPage(400, 320, "/r/Main.html");  // binds the elements: only they report values
  // Elements may be added after OpenPage because binding goes by id, not by element object.
  w.AddSelect("TestDrive", {"C", "D", "E"});
  w.AddInput("Comment");
  w.AddElement("Version");
  // On its own this value would select index 1; the index written next moves the selection on to
  // 2, which is "E".
  dlg.drive = "D";
  dlg.driveIndex = 2;  // written after the value, so the index decides
  dlg.UpdateData(false);
  EXPECT_EQ(w.Element("TestDrive")->selectedIndex, 2);
  EXPECT_EQ(w.Element("Comment")->value, "note");
  EXPECT_EQ(w.Element("Version")->innerText, "3.0");
  const auto order = w.ops;
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0].op, "value");
  EXPECT_EQ(order[1].op, "selectedIndex");

  w.UserSelect("TestDrive", 1);
  w.UserType("Comment", "fast disk \"A\" <b>");
  dlg.UpdateData(true);
  EXPECT_EQ(dlg.drive, "D");
  EXPECT_EQ(dlg.driveIndex, 1);
  // Quotes and markup typed by the user come back as plain text, neither escaped nor parsed.
  EXPECT_EQ(dlg.comment, "fast disk \"A\" <b>");
}

// The double's page takes writes by the real page's rules, so data exchange
// reads there what it would read in WebKit.
TEST_F(HtmlDialogTest, WritesReachTheDataExchangeAsInTheRealPage) {
  TestDialog dlg;
  FakeHtmlWindow& w = Open(dlg);
  dlg.OpenPage(400, 320, "/r/Main.html");
  w.AddElement("TestDrive");  // the placeholder the drive list replaces
  w.AddElement("Comment");    // a div: it has no value
  w.AddElement("Version");
  // The new markup keeps the id, so the binding made by OpenPage still applies. The middle option
  // has no value attribute, so its text "D" serves as its value.
  dlg.SetElementOuterHtml("TestDrive",
                          "<select id=\"TestDrive\"><option value=\"C\" selected>C:</option>"
                          "<option>D</option><option value=\"E\" selected>E:</option></select>");
  dlg.SetElementProperty("Comment", PROPERTY_VALUE, "lost");
  dlg.SetElementHtml("Version", "3.1&nbsp;<b>beta</b>");
  dlg.UpdateData(true);
  EXPECT_EQ(dlg.driveIndex, 2);  // the last option marked selected
  EXPECT_EQ(dlg.drive, "E");
  EXPECT_EQ(w.Element("TestDrive")->options, (std::vector<std::string>{"C", "D", "E"}));
  // The div exists, so its empty value replaces "note". A missing element would have left the
  // field alone.
  EXPECT_EQ(dlg.comment, "");
  // Inner text drops the tags and decodes the entity.
  EXPECT_EQ(dlg.version, "3.1 beta");
  // Markup under another id takes the element's place; the old id is gone.
  dlg.SetElementOuterHtml("TestDrive", "<select id=\"Drives\"></select>");
  EXPECT_FALSE(dlg.HasElement("TestDrive"));
  ASSERT_NE(w.Element("Drives"), nullptr);
  EXPECT_EQ(w.Element("Drives")->tag, "select");
}

TEST_F(HtmlDialogTest, ClicksRunThePageEventTable) {
  TestDialog dlg;
  FakeHtmlWindow& w = Open(dlg);
  dlg.OpenPage(400, 320, "/r/Main.html");
  w.AddSelect("TestDrive", {"C", "D"});
  w.AddElement("All");
  test::FakeElement label;
  label.parent = "All";
  w.AddElement("AllLabel", label);
  test::FakeElement named;
  named.name = "Link";
  w.AddElement("a1", named);
  w.AddElement("Plain");

  w.UserSelect("TestDrive", 1);
  // The result has three states: true when the handler returned 1, false when it returned 0, and
  // empty when no table entry matched the element or its parents.
  EXPECT_EQ(w.Click("TestDrive"), std::optional<bool>(true));
  EXPECT_EQ(dlg.driveIndex, 1);                               // the handler read the page
  EXPECT_EQ(w.Click("AllLabel"), std::optional<bool>(true));  // bubbles to "All"
  EXPECT_EQ(w.Click("a1"), std::optional<bool>(true));        // matched by name
  EXPECT_EQ(w.Click("Plain"), std::nullopt);
  // The log holds the names from the table, not the ids clicked: "AllLabel" arrives as "All" and
  // "a1" as "Link". "Plain" matched nothing and left no entry.
  EXPECT_EQ(dlg.clicks, (std::vector<std::string>{"TestDrive", "All", "Link"}));
  dlg.clickResult = 0;
  EXPECT_EQ(w.Click("All"), std::optional<bool>(false));  // the page's own action goes on
}

TEST_F(HtmlDialogTest, AcceleratorTable) {
  struct Case {
    KeyPress key;
    std::optional<uint32_t> command;
  };
  using platform::keys::kF5;
  using platform::keys::kLeft;
  // Letters match in either case, but the modifiers must match exactly: one too many or one too
  // few yields no command. Return has no entry, which is what lets the page have it.
  for (const Case& c : {
           Case{{'s', true, false, false}, kCommandCopy},
           Case{{'S', true, false, false}, kCommandCopy},
           Case{{'s', true, false, true}, std::nullopt},
           Case{{'s', false, false, false}, std::nullopt},
           Case{{'n', true, false, false}, kCommandNew},
           Case{{'p', true, false, false}, kCommandNew},
           Case{{kLeft, false, true, false}, kCommandBack},
           Case{{kLeft, false, false, false}, std::nullopt},
           Case{{kF5, false, false, false}, kCommandOk},
           Case{{kF5, true, false, false}, std::nullopt},
           Case{{platform::keys::kReturn, false, false, false}, std::nullopt},
       }) {
    EXPECT_EQ(TranslateAccelerator(SharedAccelerators(), c.key), c.command) << c.key.key;
  }
}

TEST_F(HtmlDialogTest, SwallowedKeysAndEnterCloseNothing) {
  TestDialog dlg;
  FakeHtmlWindow& w = Open(dlg);
  using platform::keys::kF5;
  using platform::keys::kLeft;
  // A true result means the dialog consumed the key and the page does not get it, even where the
  // command has no visible effect.
  for (const KeyPress& key :
       {KeyPress{kF5}, KeyPress{kLeft, false, true}, KeyPress{'n', true}, KeyPress{'p', true}}) {
    EXPECT_TRUE(w.PressKey(key)) << key.key;
  }
  EXPECT_EQ(dlg.okCalls, 1);                            // F5 reaches OnOK, which does nothing
  EXPECT_FALSE(w.PressKey({platform::keys::kReturn}));  // Enter goes to the page
  EXPECT_FALSE(w.PressKey({'a'}));
  EXPECT_FALSE(w.endCode.has_value());
  EXPECT_FALSE(w.destroyed);
  EXPECT_TRUE(w.PressKey({'s', true}));
  EXPECT_EQ(dlg.copyCalls, 1);
  EXPECT_TRUE(w.PressKey({platform::keys::kEscape}));
  EXPECT_EQ(w.endCode, std::optional<int>(RESULT_CANCEL));
}

TEST_F(HtmlDialogTest, DoModalReturnsTheEndCodeAndDestroysTheWindow) {
  TestDialog dlg;
  // Runs while DoModal is in progress and has to end the dialog. Here the close box does so, which
  // yields the cancel code.
  factory.onRunModal = [](FakeHtmlWindow& w) { w.PressCloseBox(); };
  EXPECT_EQ(dlg.DoModal(), RESULT_CANCEL);
  EXPECT_FALSE(dlg.HasWindow());
  EXPECT_TRUE(factory.windows.empty());
}

// Adds an owner dialog with a menu, from which the tests open modeless dialogs.
class ModelessTest : public HtmlDialogTest {
 protected:
  void SetUp() override {
    // The base part must run first, since it installs the factory that InitModal needs.
    HtmlDialogTest::SetUp();
    owner.InitModal();
    owner.SetMenu(OwnerMenu());
    // Taken now, because a modeless dialog opened later becomes the factory's last window.
    ownerWindow = factory.Last();
  }
  bool AboutEnabled() { return owner.GetMenu()->FindCommand(kCommandAbout)->enabled; }
  // The window shows its own copy of the menu, so a change has to be checked here as well as in
  // the dialog's menu.
  bool MirroredAboutEnabled() { return ownerWindow->menuBar->FindCommand(kCommandAbout)->enabled; }
  TestDialog owner;
  FakeHtmlWindow* ownerWindow = nullptr;
};

TEST_F(ModelessTest, GreysItsCommandWhileOpenAndEnablesItOnClose) {
  for (const char* how : {"Esc", "close box"}) {
    bool deleted = false;
    // There is no matching delete: closing the dialog destroys it. After the close below, both
    // about and w are dangling, and only the deleted flag may be read.
    auto* about = new TestDialog(&owner, &deleted);
    EXPECT_EQ(about->CreateModeless(131, kCommandAbout, &owner), 1);
    EXPECT_FALSE(AboutEnabled()) << how;
    EXPECT_FALSE(MirroredAboutEnabled()) << how;
    FakeHtmlWindow* w = factory.Last();
    EXPECT_EQ(w->owner(), ownerWindow);
    if (std::string(how) == "Esc") {
      EXPECT_TRUE(w->PressKey({platform::keys::kEscape}));
    } else {
      w->PressCloseBox();
    }
    EXPECT_TRUE(deleted) << how;
    EXPECT_TRUE(AboutEnabled()) << how;
    EXPECT_TRUE(MirroredAboutEnabled()) << how;
    // The closed window has left the factory, so the owner's window is the last one again.
    EXPECT_EQ(factory.Last(), ownerWindow) << how;
  }
}

TEST_F(ModelessTest, CommandsItDoesNotHandleGoToTheOwnerThenTheApplication) {
  std::vector<uint32_t> appCommands;
  CDHtmlDialogEx::SetApplicationCommandHandler([&](uint32_t c) {
    appCommands.push_back(c);
    return true;
  });
  // Adds no message entries of its own, unlike TestDialog, which would handle the copy command
  // itself and keep it from the owner.
  class AboutLike : public CDHtmlDialogEx {
   public:
    using CDHtmlDialogEx::CDHtmlDialogEx;
  };
  auto* about = new AboutLike(131, 105, &owner);
  about->CreateModeless(131, kCommandAbout, &owner);
  FakeHtmlWindow* w = factory.Last();
  EXPECT_TRUE(w->PressKey({'s', true}));
  EXPECT_EQ(owner.copyCalls, 1);
  // Neither the dialog nor the owner has an entry for this number, so it travels on to the
  // application handler.
  w->ChooseMenuCommand(4242);
  EXPECT_EQ(appCommands, (std::vector<uint32_t>{4242}));
  w->PressKey({platform::keys::kEscape});
}

TEST_F(ModelessTest, DiesWithItsOwnerWithoutTouchingTheOwnersMenu) {
  bool deleted = false;
  auto* about = new TestDialog(&owner, &deleted);
  about->CreateModeless(131, kCommandAbout, &owner);
  // Destroys the owner's window but not the owner object, so its menu can still be examined below.
  owner.DestroyWindow();
  EXPECT_TRUE(deleted);
  // Closing About by itself would enable the item again. When the owner goes down, that step is
  // left out and the item stays grey.
  EXPECT_FALSE(AboutEnabled());
}

TEST_F(HtmlDialogTest, MainDialogStaysHiddenUntilItsPageIsShown) {
  CDHtmlMainDialog main("/r/theme", 2, "/r/language", 4, nullptr);
  ASSERT_TRUE(main.InitModal());
  FakeHtmlWindow& w = *factory.Last();
  main.ShowWindow(true);
  EXPECT_FALSE(w.visible);
  w.CompleteDocument(std::string("about:blank"));
  // A finished blank document does not count as the page, so the request to show is still ignored.
  main.ShowWindow(true);
  EXPECT_FALSE(w.visible);
  // Completing the real page shows the window without another ShowWindow call.
  w.CompleteDocument(std::string("file:///r/dialog/Main.html"));
  EXPECT_TRUE(w.visible);
  EXPECT_EQ(main.pageShown, 1);
}

TEST_F(HtmlDialogTest, PostedMessagesRunInPostingOrderOnTheWindowThread) {
  TestDialog dlg;
  FakeHtmlWindow& w = Open(dlg);
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) dlg.PostMessage(WM_TEST_NOTE, std::to_string(i));
    dlg.MessageBoxOk("No space", "VeskQuarrimX");
  });
  // Joining first means the worker is done before this thread looks at the notes or runs the
  // queue.
  worker.join();
  // Posting only queues: no handler may have run on the worker thread.
  EXPECT_TRUE(dlg.notes.empty());
  // The message box is not part of the queue, so the count is the 100 notes alone.
  EXPECT_EQ(w.RunPosted(), 100u);
  ASSERT_EQ(dlg.notes.size(), 100u);
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(dlg.notes[static_cast<std::size_t>(i)], std::to_string(i));
  ASSERT_EQ(w.MessageBoxes().size(), 1u);
  EXPECT_FALSE(w.MessageBoxes()[0].fromWindowThread);
}

TEST_F(HtmlDialogTest, TimerIsOneShotAndReplaceable) {
  TestDialog dlg;
  FakeHtmlWindow& w = Open(dlg);
  int fired = 0;
  dlg.StartTimer(5963, 6000, [&] { ++fired; });
  // The same id replaces both the interval and the callback of the pending timer. That is why
  // fired ends at 10 and not 11.
  dlg.StartTimer(5963, 100, [&] { fired += 10; });
  EXPECT_EQ(w.TimerElapse(5963), std::optional<uint32_t>(100));
  EXPECT_TRUE(w.FireTimer(5963));
  // The timer was used up by the first firing and is not armed again.
  EXPECT_FALSE(w.FireTimer(5963));
  EXPECT_EQ(fired, 10);
  dlg.StartTimer(5963, 100, [&] { ++fired; });
  dlg.StopTimer(5963);
  EXPECT_FALSE(w.HasTimer(5963));
}

TEST_F(HtmlDialogTest, MenuEditsInAHandlerReachTheMenuBar) {
  TestDialog dlg;
  FakeHtmlWindow& w = Open(dlg);
  dlg.SetMenu(OwnerMenu());
  dlg.OpenPage(400, 320, "/r/Main.html");
  w.AddElement("All");
  // Counted after the setup, which may mirror the menu itself.
  const int mirrors = w.menuBarMirrors;
  dlg.clicks.clear();
  // A click handler greys the whole bar without handing the menu over again.
  dlg.onInit = nullptr;
  auto* menu = dlg.GetMenu();
  w.Click("All");  // no menu change: no new mirror
  EXPECT_EQ(w.menuBarMirrors, mirrors);
  // Changes the dialog's own menu through a plain pointer; the window's copy is not touched until
  // its next event.
  menu->EnableAt(0, false);
  w.ChooseMenuCommand(4242);  // any event the window handles syncs the bar
  EXPECT_EQ(w.menuBarMirrors, mirrors + 1);
  EXPECT_FALSE(w.menuBar->ItemAt(0)->enabled);
}

TEST_F(HtmlDialogTest, ThemeCommandPointsTheStyleSheetAndStoresTheChoice) {
  const std::string settings = ::testing::TempDir() + "vqx_theme_test.ini";
  std::remove(settings.c_str());
  CDHtmlMainDialog main("/r/my themes", 0, "/r/language", 1, nullptr);
  main.settingsPath = settings;
  ASSERT_TRUE(main.InitModal());
  FakeHtmlWindow& w = *factory.Last();
  auto bar = std::make_unique<Menu>();
  Menu& themes = bar->AppendPopup("&Theme");
  themes.AppendItem("default", THEME_COMMAND_BASE);
  themes.AppendItem("blue", THEME_COMMAND_BASE + 1);
  main.SetMenu(std::move(bar));
  // Must parallel the menu items: the command minus THEME_COMMAND_BASE is the index into this
  // list.
  main.themeNames = {"default", "blue"};

  w.hasStyleSheet = false;  // a page without a style sheet: nothing stored
  w.ChooseMenuCommand(THEME_COMMAND_BASE + 1);
  EXPECT_EQ(main.currentTheme, "blue");
  EXPECT_TRUE(main.GetMenu()->FindCommand(THEME_COMMAND_BASE + 1)->checked);
  // The default text separates a key that was not written from one stored as empty. The choice and
  // the check mark have moved, but the setting has not.
  EXPECT_EQ(platform::ReadIniString(settings, "Setting", "Theme", "<none>"), "<none>");

  w.hasStyleSheet = true;
  w.ChooseMenuCommand(THEME_COMMAND_BASE);
  // Built from the theme folder, the theme's name and Main.css, with the space in the folder
  // escaped.
  EXPECT_EQ(w.styleSheetHref, "file:///r/my%20themes/default/Main.css");
  EXPECT_EQ(platform::ReadIniString(settings, "Setting", "Theme", ""), "default");
  EXPECT_FALSE(main.GetMenu()->FindCommand(THEME_COMMAND_BASE + 1)->checked);
  // Past the listed themes: not a theme command.
  w.ChooseMenuCommand(THEME_COMMAND_BASE + 2);
  // The index would be 2 with two names listed, so the theme chosen before stays in force.
  EXPECT_EQ(main.currentTheme, "default");
  std::remove(settings.c_str());
}

}  // namespace
}  // namespace vqx::ui
