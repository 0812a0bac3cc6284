// A real window on a real page: each element operation is read back from the
// page, clicks and keys take the real path through WebKit, and a worker thread
// posts, times and opens a message box. Runs under with_xvfb.sh and, on a
// compositor without a seat, under with_weston.sh.

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_uri.h"
#include "platform/gtk/gtk_app.h"
#include "platform/gtk/gtk_html_window.h"
#include "platform/gtk/page_snapshot.h"
#include "platform/gtk/window_placement.h"
#include "ui/html_dialog_ex.h"

namespace vqx::ui {
namespace {

namespace fs = std::filesystem;
using platform::gtk::GtkHtmlWindow;

constexpr uint32_t kCommandTest = 4001;
constexpr uint32_t kCommandAbout = 32772;
constexpr uint32_t WM_TEST_NOTE = 0x401;

// Borrowed: the factory belongs to a local of main, which outlives the test run.
platform::gtk::GtkHtmlWindowFactory* g_factory = nullptr;
// Shared by all tests, so a test that checks it clears it before it clicks.
std::vector<std::string> g_opened;  // links handed to the desktop

// Runs the main loop until `done` or 30 s.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
  // `done` is asked again after each dispatch and ahead of the deadline, so an event that arrives
  // at the last moment still counts.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // FALSE keeps the iteration from blocking. A blocking one could sleep past the deadline when
    // no event comes; the 2 ms pause keeps the idle loop from using a whole core.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

// Pumps the loop for the whole time, because its condition never holds. Meant for checks that
// something does not happen, where there is no event to wait for.
void Spin(int ms) {
  RunUntil([] { return false; }, ms);
}

// The dialog the tests drive. It records what the window layer calls, and the tests compare the
// records after running the main loop, since clicks and posted messages are handled from there.
class PageDialog : public CDHtmlDialogEx {
 public:
  explicit PageDialog(CDHtmlDialogEx* parent = nullptr) : CDHtmlDialogEx(102, 104, parent) {}

  // Bound to the same select as choiceIndex. The two start in agreement: "c" is the third of the
  // options a, b, c, so its index is 2.
  std::string choice = "c";
  int32_t choiceIndex = 2;
  std::string note = "from the window";
  std::vector<std::string> urls;
  std::vector<std::string> clicks;
  std::vector<std::string> notes;
  // Set on each note, so a test can tell that a message posted by a worker was handled on the main
  // thread.
  std::thread::id noteThread;
  int copies = 0;
  int oks = 0;
  int tests = 0;

 protected:
  // Serves both directions: UpdateData(false) writes the fields to the page and UpdateData(true)
  // reads them back. The order matters on writing, because value and index go to the same select
  // and the later one wins: "a" followed by index 1 leaves "b" selected.
  void DoDataExchange(DataExchange& dx) override {
    DDX_DHtml_SelectValue(dx, "Choice", choice);
    DDX_DHtml_SelectIndex(dx, "Choice", choiceIndex);
    DDX_DHtml_ElementValue(dx, "Note", note);
  }
  // Every handler records its argument, so `clicks` holds the order of the clicks. Only
  // "NamedLink" returns 0; "Web" returns 1, which gives the link test one of each kind.
  DHtmlEventMap GetDHtmlEventMap() override {
    return {
        {"Go",
         [this](const std::string& e) {
           clicks.push_back(e);
           return 1;
         }},
        {"Web",
         [this](const std::string& e) {
           clicks.push_back(e);
           return 1;
         }},
        {"NamedLink",
         [this](const std::string& e) {
           clicks.push_back(e);
           return 0;
         }},
        {"Choice",
         [this](const std::string& e) {
           clicks.push_back(e);
           // Reads the fields inside the handler, so that the test can see which values were known
           // at the moment of the click.
           UpdateData(true);
           return 1;
         }},
    };
  }
  // Commands and posted messages share this map. The command handlers only count, so tests compare
  // with a count taken beforehand.
  MessageMap GetMessageMap() override {
    return {
        OnCommandEntry(kCommandCopy, [this] { ++copies; }),
        OnCommandEntry(kCommandTest, [this] { ++tests; }),
        OnMessageEntry(WM_TEST_NOTE,
                       [this](const WindowMessage& m) {
                         // Throws std::bad_any_cast for any other payload type, so senders of
                         // WM_TEST_NOTE must pass a std::string, not a string literal.
                         notes.push_back(std::any_cast<std::string>(m.payload));
                         noteThread = std::this_thread::get_id();
                       }),
    };
  }
  // Does not call the base class: Enter is only counted, and the shared window has to stay open
  // for the tests that follow.
  void OnOK() override { ++oks; }
  // The base class must still be called after the URL is recorded, or its own handling of a
  // completed document would be lost.
  void OnDocumentComplete(const std::string& url) override {
    urls.push_back(url);
    CDHtmlDialogEx::OnDocumentComplete(url);
  }
};

// One dialog, window and page serve the whole suite, so tests see what earlier ones left behind.
// Some checks count over the whole run, such as one completed URL and one OK, and some tests put
// the page or the size back at their end. A new or moved test has to respect that.
class GtkWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A folder whose name needs escaping in a URI.
    char base[] = "/tmp/vqx-ui-XXXXXX";
    // mkdtemp replaces the X characters in place, which is why the name is a writable array and
    // not a pointer to a literal.
    ASSERT_NE(mkdtemp(base), nullptr);
    root = fs::path(base);
    folder = root / "my pages #1";
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(VQX_UI_FIXTURE_DIR)) {
      // The fixture folder has to be flat: copy_file throws when it is given a directory.
      fs::copy_file(entry.path(), folder / entry.path().filename());
    }
    dialog = new PageDialog();
    ASSERT_TRUE(dialog->InitModal());
    auto menu = std::make_unique<Menu>();
    Menu& file = menu->AppendPopup("&File");
    file.AppendItem("&Test", kCommandTest);
    file.AppendItem("Grey", 4002);
    Menu& help = menu->AppendPopup("&Help");
    help.AppendItem("&About", kCommandAbout);
    Menu& zoom = help.AppendPopup("&Zoom");
    zoom.AppendItem("100%", 32801);
    zoom.AppendItem("150%", 32803);
    // Gives the menu bar test a grey item to find.
    menu->FindCommand(4002)->enabled = false;
    // Marks 32803, the 150% item, within the range 32801 to 32803. The menu bar test expects the
    // second Zoom item to be the active one.
    menu->CheckRadioByCommand(32801, 32803, 32803);
    // The menu is handed over here and the local pointer is empty afterwards, so everything that
    // goes through it comes first.
    dialog->SetMenu(std::move(menu));
    dialog->SetWindowText("Window layer test");
    dialog->OpenPage(400, 300, (folder / "page.html").string());
    // The tests need the native widgets behind the general window interface. The cast gives null
    // if the factory made another kind of window.
    window = dynamic_cast<GtkHtmlWindow*>(dialog->Window());
    ASSERT_NE(window, nullptr);
    // Has to be read before the main loop runs below, since by then the page may have loaded and
    // the window may be showing.
    hiddenWhileLoading = !gtk_widget_get_visible(window->NativeWindow());
    // Kept in a flag instead of asserted, so that SetUp can fail each test with a clear message.
    // It also stays false when an assertion above ends the setup early, which stops a test before
    // it uses a null window.
    loaded = RunUntil([] { return dialog->pageShown == 1; });
    if (loaded) {
      // The result is ignored on purpose: a wrong size is not a failed load, and the first test
      // checks the size itself.
      RunUntil([] { return dialog->Window()->ClientSize() == platform::Size{400, 300}; }, 5000);
    }
  }
  static void TearDownTestSuite() {
    // The window was obtained from the dialog and is not deleted here. The dialog goes before the
    // folder that holds its page.
    delete dialog;
    dialog = nullptr;
    std::error_code ignored;
    // The error_code overload does not throw, so a file that cannot be removed does not turn a
    // passed run into a failure.
    fs::remove_all(root, ignored);
  }
  void SetUp() override { ASSERT_TRUE(loaded) << "the page did not load"; }

  // Turns a missing answer into ordinary text, so a comparison fails and prints it. Scripts wrap
  // booleans and numbers in String() or end in ", 'ok'" so that they yield a string even where the
  // call itself returns undefined.
  static std::string Eval(const std::string& script) {
    return window->EvaluateInPage(script, 30000).value_or("<no answer>");
  }
  // Waits until the page evaluates `script` to `expected`.
  static bool PageReaches(const std::string& script, const std::string& expected) {
    // Evaluates afresh on every round. The 10 s limit is looked at only between evaluations, so a
    // single slow one can make the wait longer.
    return RunUntil([&] { return Eval(script) == expected; }, 10000);
  }
  // Builds a press and a release by hand and feeds them to GTK's own dispatch, so they pass the
  // window's key handling before the page. The page hears of them later, so a caller has to poll
  // for the effect.
  static void SendKey(guint keyval, GdkModifierType state) {
    GtkWidget* widget = window->NativeWindow();
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      // The event owns its window reference and gdk_event_free drops it, hence the extra
      // g_object_ref.
      event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
      event->key.send_event = TRUE;
      event->key.time = GDK_CURRENT_TIME;
      event->key.state = state;
      event->key.keyval = keyval;
      GdkKeymapKey* keys = nullptr;
      gint count = 0;
      // Looks up the physical key behind the key value, as a real press would carry both. If the
      // keymap has no such key, the code and group stay 0 and `keys` stays null, which g_free
      // accepts.
      if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                            keyval, &keys, &count) &&
          count > 0) {
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        event->key.group = static_cast<guint8>(keys[0].group);
      }
      g_free(keys);
      // An event made with gdk_event_new names no device, so the seat's keyboard is filled in.
      gdk_event_set_device(
          event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
      gtk_main_do_event(event);
      gdk_event_free(event);
    }
  }

  // Static, because SetUpTestSuite and TearDownTestSuite run without a fixture object.
  static inline fs::path root;
  static inline fs::path folder;
  static inline PageDialog* dialog = nullptr;
  static inline GtkHtmlWindow* window = nullptr;
  static inline bool loaded = false;
  static inline bool hiddenWhileLoading = false;
};

TEST_F(GtkWindowTest, ShowsThePageOnlyOnceLoadedFromAnEscapedFileUri) {
  EXPECT_TRUE(hiddenWhileLoading);
  EXPECT_TRUE(gtk_widget_get_visible(window->NativeWindow()));
  ASSERT_FALSE(dialog->urls.empty());
  EXPECT_EQ(platform::PathFromFileUri(dialog->urls.back()).value_or(""),
            (folder / "page.html").string());
  // Looks at the raw URI as well, since decoding alone would not show how it was written. A bare #
  // would start a fragment and cut the path short.
  EXPECT_NE(dialog->urls.back().find("my%20pages%20%231"), std::string::npos);
  EXPECT_EQ(Eval("document.title"), "Window layer");
  EXPECT_EQ(dialog->GetWindowText(), "Window layer test");
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window->NativeWindow())), "Window layer test");
  // The page-ready step wrote the fields into the page.
  EXPECT_EQ(Eval("document.getElementById('Choice').value"), "c");
  EXPECT_EQ(Eval("document.getElementById('Note').value"), "from the window");
  GtkAllocation allocation;
  gtk_widget_get_allocation(window->NativeView(), &allocation);
  // The view alone has the 400 x 300 given to OpenPage; the menu bar comes on top of that.
  EXPECT_EQ(allocation.width, 400);
  EXPECT_EQ(allocation.height, 300);
}

TEST_F(GtkWindowTest, ElementOperationsReachThePage) {
  // Quotes, a backslash, a line break, a closing script tag and U+2028 (the bytes E2 80 A8) are
  // characters that can end or break a script literal, so the text comes back whole only if it was
  // escaped on the way.
  const std::string nasty = "quote \" apostrophe ' back\\slash\nline </script> \xE2\x80\xA8 end";
  // Comes first so that the operations after it also show that an unknown id does not stop them.
  dialog->SetElementHtml("Nope", "missing ids are skipped");
  dialog->SetElementHtmlPadded("Message", "abc");
  dialog->SetElementProperty("Box", PROPERTY_CLASS_NAME, "marked");
  dialog->SetElementProperty("Box", PROPERTY_TITLE, "tip");
  dialog->SetElementTitle("Choice", nasty);
  // -1 disables and 0 enables, as the two readings of `disabled` show.
  dialog->SetSelectDisabled("Choice", -1);
  dialog->SetElementStyle("Box", "background-position-x", "-150px");
  // The replacement carries the same id, so the element can still be found by it afterwards.
  dialog->SetElementOuterHtml("Replace", "<b id=\"Replace\">new</b>");
  // Set as text, not markup: the angle brackets and the ampersand must come back literally and not
  // become an element.
  dialog->SetElementProperty("Heading", PROPERTY_INNER_TEXT, "<Window> & layer");
  EXPECT_EQ(Eval("document.getElementById('Message').innerHTML"), "&nbsp;abc");
  EXPECT_EQ(Eval("document.getElementById('Box').className"), "marked");
  EXPECT_EQ(Eval("document.getElementById('Box').title"), "tip");
  EXPECT_EQ(Eval("document.getElementById('Choice').title"), nasty);
  EXPECT_EQ(Eval("String(document.getElementById('Choice').disabled)"), "true");
  EXPECT_EQ(Eval("document.getElementById('Box').style.backgroundPositionX"), "-150px");
  EXPECT_EQ(Eval("document.getElementById('Holder').innerHTML"), "<b id=\"Replace\">new</b>");
  EXPECT_EQ(Eval("document.getElementById('Heading').textContent"), "<Window> & layer");
  dialog->SetSelectDisabled("Choice", 0);
  dialog->SetElementHtmlPadded("Message", "");
  EXPECT_EQ(Eval("String(document.getElementById('Choice').disabled)"), "false");
  // One option greyed out by its id: the select's choice stays.
  dialog->SetSelectDisabled("ChoiceB", -1);
  EXPECT_EQ(Eval("String(document.getElementById('ChoiceB').disabled)"), "true");
  EXPECT_EQ(Eval("document.getElementById('Choice').value"), "c");
  dialog->SetSelectDisabled("ChoiceB", 0);
  EXPECT_EQ(Eval("String(document.getElementById('ChoiceB').disabled)"), "false");
  // An empty text still leaves the non-breaking space, so the element is never quite empty.
  EXPECT_EQ(Eval("document.getElementById('Message').innerHTML"), "&nbsp;");
  // The window's list of ids follows the page.
  EXPECT_TRUE(RunUntil([] { return dialog->HasElement("Replace"); }, 5000));
  EXPECT_FALSE(dialog->HasElement("Nope"));
}

TEST_F(GtkWindowTest, DataExchangeFollowsThePageWithoutWaitingForIt) {
  dialog->choice = "a";
  dialog->choiceIndex = 1;  // written after the value: the index decides
  dialog->note = "typed \"by\" the window";
  dialog->UpdateData(false);
  EXPECT_EQ(Eval("document.getElementById('Choice').value"), "b");
  EXPECT_EQ(Eval("document.getElementById('Note').value"), "typed \"by\" the window");
  // The user changes the page; the copy follows from the page's own reports.
  Eval(
      "(() => { const s = document.getElementById('Choice'); s.selectedIndex = 0;"
      " s.dispatchEvent(new Event('change', {bubbles: true}));"
      " const n = document.getElementById('Note'); n.value = 'user text';"
      " n.dispatchEvent(new Event('input', {bubbles: true})); return 'ok'; })()");
  // Changing a value from script raises no event, which is why the script dispatches change and
  // input itself. The select's event is raised before the note's, so the note is the one to wait
  // for.
  ASSERT_TRUE(RunUntil(
      [] {
        // Looked up again on every round, and null is allowed for, instead of holding on to one
        // pointer while reports keep coming in.
        const auto* state = dialog->Window()->FindElement("Note");
        return state && state->value == "user text";
      },
      10000));
  dialog->UpdateData(true);
  EXPECT_EQ(dialog->choice, "a");
  EXPECT_EQ(dialog->choiceIndex, 0);
  EXPECT_EQ(dialog->note, "user text");
  const auto* choice = dialog->Window()->FindElement("Choice");
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->options, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(GtkWindowTest, ClicksRunTheirHandlerWithTheValuesOfThatMoment) {
  dialog->clicks.clear();
  g_opened.clear();
  Eval("document.getElementById('GoLabel').click(), 'ok'");  // bubbles to "Go"
  ASSERT_TRUE(RunUntil([] { return !dialog->clicks.empty(); }));
  // The click landed on the label inside, but the handler is told the id of the mapped element.
  EXPECT_EQ(dialog->clicks[0], "Go");
  EXPECT_EQ(Eval("String(window.pageClicks)"), "1");  // the page's own listener ran too

  // The page raises the click itself, as the drive list's onChange does.
  Eval(
      "(() => { const s = document.getElementById('Choice'); s.selectedIndex = 2;"
      " s.click(); return 'ok'; })()");
  ASSERT_TRUE(RunUntil([] { return dialog->clicks.size() >= 2; }));
  EXPECT_EQ(dialog->clicks[1], "Choice");
  // The script raised no change event, so the new index can only have come with the click.
  EXPECT_EQ(dialog->choiceIndex, 2);  // read in the handler, from the click's report
  EXPECT_EQ(dialog->choice, "c");

  // A handler result of 1 cancels the link; 0 lets it open in the desktop's browser.
  Eval("document.getElementById('Web').click(), 'ok'");
  Eval("document.getElementById('NamedAnchor').click(), 'ok'");
  // Two more clicks on top of the two above. Entries are compared by position, so each step waits
  // for its own count before the next one starts.
  ASSERT_TRUE(RunUntil([] { return dialog->clicks.size() >= 4; }));
  EXPECT_EQ(dialog->clicks[2], "Web");
  EXPECT_EQ(dialog->clicks[3], "NamedLink");
  // A second wait, because the handler runs before the link is passed on.
  ASSERT_TRUE(RunUntil([] { return !g_opened.empty(); }, 5000));
  // Comparing the whole list also shows that "Web", whose handler returned 1, was not opened.
  EXPECT_EQ(g_opened, (std::vector<std::string>{"https://example.invalid/named"}));
  EXPECT_EQ(platform::PathFromFileUri(dialog->Window()->CurrentUri()).value_or(""),
            (folder / "page.html").string());
}

TEST_F(GtkWindowTest, TheViewIsADialogNotABrowser) {
  EXPECT_EQ(Eval("getComputedStyle(document.documentElement).overflow"), "hidden");
  // naturalWidth is 0 for an image that has not loaded, so 8 shows that the picture really
  // arrived.
  EXPECT_EQ(Eval("String(document.getElementById('Pic').naturalWidth)"), "8");
  // The page's own script cannot reach the bridge.
  EXPECT_EQ(Eval("typeof window.__vqxBridge"), "undefined");
  // The chain stops at the first missing link, and !! turns whatever it yields into a plain false.
  EXPECT_EQ(Eval("String(!!(window.webkit && window.webkit.messageHandlers &&"
                 " window.webkit.messageHandlers.vqxPage))"),
            "false");
  // Navigation away is refused: by script and by a plain link; a plain web
  // link goes to the desktop's browser instead of the view.
  g_opened.clear();
  Eval("location.href = 'other.html', 'ok'");
  Eval("document.getElementById('Other').click(), 'ok'");
  Eval("document.getElementById('Plain').click(), 'ok'");
  // A refused navigation gives nothing to wait for, so the loop runs long enough for a wrongly
  // allowed one to show.
  Spin(500);
  EXPECT_EQ(Eval("document.title"), "Window layer");
  // Counts over the life of the shared dialog: the one entry is the load made by the setup.
  EXPECT_EQ(dialog->urls.size(), 1u);
  EXPECT_EQ(g_opened, (std::vector<std::string>{"https://example.invalid/plain"}));
}

TEST_F(GtkWindowTest, AMissingPageFileStillCompletesItsDocument) {
  // Allocated and not deleted here, since a modeless dialog deletes itself when its window is
  // destroyed. The pointer must not be used after DestroyWindow.
  auto* about = new PageDialog(dialog);
  ASSERT_EQ(about->CreateModeless(131, 0, dialog), 1);
  about->OpenPage(240, 120, (folder / "Missing.html").string());
  // The load cannot succeed, yet the completion has to arrive, or a dialog waiting for it would
  // hang.
  ASSERT_TRUE(RunUntil([&] { return !about->urls.empty(); }, 10000));
  EXPECT_NE(about->urls[0].find("Missing.html"), std::string::npos) << about->urls[0];
  about->DestroyWindow();  // deletes itself
}

TEST_F(GtkWindowTest, KeysOfTheAcceleratorTableNeverReachThePage) {
  // Puts the focus in the view, so a key the window lets through does end up in the page.
  gtk_widget_grab_focus(window->NativeView());
  // Empties the page's array in place, because earlier tests may have left keys in it.
  Eval("keysSeen.length = 0, 'ok'");
  const int copies = dialog->copies;
  SendKey(GDK_KEY_F5, GdkModifierType(0));
  SendKey(GDK_KEY_n, GDK_CONTROL_MASK);
  SendKey(GDK_KEY_p, GDK_CONTROL_MASK);
  SendKey(GDK_KEY_Left, GDK_MOD1_MASK);
  SendKey(GDK_KEY_s, GDK_CONTROL_MASK);
  SendKey(GDK_KEY_a, GdkModifierType(0));
  SendKey(GDK_KEY_Return, GdkModifierType(0));
  // Enter is sent last, so once it has arrived any earlier key that slipped through would be in
  // the list too. An exact "a,Enter" therefore rules out the first five.
  ASSERT_TRUE(PageReaches("keysSeen.join(',')", "a,Enter"));
  EXPECT_EQ(dialog->copies, copies + 1);
  // An absolute count works because this is the only test that sends Return.
  EXPECT_EQ(dialog->oks, 1);
  EXPECT_TRUE(gtk_widget_get_visible(window->NativeWindow()));
}

TEST_F(GtkWindowTest, MenuBarMirrorsTheMenuAndRoutesItsCommands) {
  GtkWidget* bar = window->NativeMenuBar();
  ASSERT_NE(bar, nullptr);
  // The list is the caller's to free, but the widgets in it still belong to the container.
  GList* tops = gtk_container_get_children(GTK_CONTAINER(bar));
  ASSERT_EQ(g_list_length(tops), 2u);
  auto* fileItem = GTK_MENU_ITEM(tops->data);
  // The menu text marks its mnemonic with &, GTK with an underscore, so "&File" has to arrive as
  // "_File".
  EXPECT_STREQ(gtk_menu_item_get_label(fileItem), "_File");
  GList* items = gtk_container_get_children(GTK_CONTAINER(gtk_menu_item_get_submenu(fileItem)));
  auto* testItem = GTK_MENU_ITEM(items->data);
  EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(items->next->data)));  // grey
  auto* helpItem = GTK_MENU_ITEM(tops->next->data);
  GList* helpItems = gtk_container_get_children(GTK_CONTAINER(gtk_menu_item_get_submenu(helpItem)));
  // Zoom is the second entry under Help, after About.
  GtkWidget* zoomMenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(helpItems->next->data));
  GList* zoomItems = gtk_container_get_children(GTK_CONTAINER(zoomMenu));
  ASSERT_TRUE(GTK_IS_CHECK_MENU_ITEM(zoomItems->next->data));
  auto* marked = GTK_CHECK_MENU_ITEM(zoomItems->next->data);
  EXPECT_TRUE(gtk_check_menu_item_get_active(marked));
  EXPECT_TRUE(gtk_check_menu_item_get_draw_as_radio(marked));

  const int tests = dialog->tests;
  gtk_menu_item_activate(testItem);
  // Waits for the count instead of reading it at once, so the command may also be delivered
  // through the main loop.
  ASSERT_TRUE(RunUntil([&] { return dialog->tests == tests + 1; }));
  // Clicking a marked item does not unmark it: the menu decides.
  gtk_menu_item_activate(GTK_MENU_ITEM(marked));
  Spin(100);
  // The item is looked up again rather than reached through `marked`, so the check reads whichever
  // item is now second in the menu.
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(
      g_list_nth_data(gtk_container_get_children(GTK_CONTAINER(zoomMenu)), 1))));
  g_list_free(zoomItems);
  g_list_free(helpItems);
  g_list_free(items);
  g_list_free(tops);
}

TEST_F(GtkWindowTest, ModelessWindowGreysItsCommandUntilClosed) {
  // Walks the menu bar on each call instead of keeping a widget pointer, so it stays usable when
  // the window updates its items. About is the first entry under Help.
  auto aboutSensitive = [] {
    GList* tops = gtk_container_get_children(GTK_CONTAINER(window->NativeMenuBar()));
    GList* items = gtk_container_get_children(
        GTK_CONTAINER(gtk_menu_item_get_submenu(GTK_MENU_ITEM(tops->next->data))));
    const bool sensitive = gtk_widget_get_sensitive(GTK_WIDGET(items->data));
    g_list_free(items);
    g_list_free(tops);
    return sensitive;
  };
  ASSERT_TRUE(aboutSensitive());
  auto* about = new PageDialog(dialog);
  // Passing the command's id ties the menu item to this window. The missing page test passes 0,
  // which no item of this menu has.
  ASSERT_EQ(about->CreateModeless(131, kCommandAbout, dialog), 1);
  about->OpenPage(240, 120, (folder / "other.html").string());
  // Read without running the main loop in between: the item has to be grey as soon as the window
  // is open, or a quick second click could open another.
  EXPECT_FALSE(aboutSensitive());
  ASSERT_TRUE(RunUntil([&] { return about->pageShown == 1; }));
  auto* aboutWindow = dynamic_cast<GtkHtmlWindow*>(about->Window());
  ASSERT_NE(aboutWindow, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(aboutWindow->NativeWindow())),
            GTK_WINDOW(window->NativeWindow()));
  // The close box: the window goes, the object deletes itself, the item returns.
  GdkEvent* close = gdk_event_new(GDK_DELETE);
  close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(aboutWindow->NativeWindow())));
  gtk_main_do_event(close);
  gdk_event_free(close);
  EXPECT_TRUE(RunUntil(aboutSensitive, 5000));
}

TEST_F(GtkWindowTest, StyleSheetAndZoom) {
  bool answered = false;
  bool taken = false;
  // The callback writes to locals of this test, so the test waits for the answer before it goes
  // on. `answered` and `taken` are separate to tell a refusal from silence.
  dialog->SetFirstStyleSheetHref(platform::FileUriFromPath((folder / "second.css").string()),
                                 [&](bool ok) {
                                   answered = true;
                                   taken = ok;
                                 });
  ASSERT_TRUE(RunUntil([&] { return answered; }));
  EXPECT_TRUE(taken);
  EXPECT_TRUE(PageReaches("getComputedStyle(document.body).backgroundColor", "rgb(255, 200, 0)"));

  dialog->SetOpticalZoom(150);
  EXPECT_EQ(dialog->GetOpticalZoom(), 150);
  // At 150% the 400 pixels of the view hold 400 / 1.5, about 267 CSS pixels, which is below 300.
  EXPECT_TRUE(PageReaches("String(window.innerWidth < 300)", "true"));
  // Back to 100% for the later tests, which share the window.
  dialog->SetOpticalZoom(100);
  EXPECT_TRUE(PageReaches("String(window.innerWidth)", "400"));
}

TEST_F(GtkWindowTest, AWorkerPostsTimesAndWaitsOnAMessageBoxInOrder) {
  dialog->notes.clear();
  std::thread::id timerThread;
  bool timerFired = false;
  bool workerDone = false;
  // Posts 200 notes, starts a timer and then asks for the box, all off the main thread.
  // MessageBoxOk returns to the worker only after the answer, so workerDone stays false while the
  // box is up.
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) dialog->PostMessage(WM_TEST_NOTE, std::to_string(i));
    dialog->StartTimer(5963, 50, [&] {
      timerThread = std::this_thread::get_id();
      timerFired = true;
    });
    dialog->MessageBoxOk("The test file could not be created.", "VeskQuarrimX");
    workerDone = true;
  });
  // The box runs its own modal loop; a timeout looks at it from inside that loop.
  struct Seen {
    PageDialog* dialog;
    GtkWidget* main;
    bool found = false;
    bool modal = false;
    bool ownedByMain = false;
    std::string title;
    std::size_t notesBefore = 0;
    bool timerFiredBefore = false;
    bool* timerFired;
  } seen{dialog, window->NativeWindow(), false, false, false, {}, 0, false, &timerFired};
  // Attached to the default main context, so it also fires inside the box's nested loop, where the
  // test's own RunUntil is not getting a turn.
  const guint watcher = g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto* s = static_cast<Seen*>(data);
        GList* windows = gtk_window_list_toplevels();
        GtkWidget* box = nullptr;
        for (GList* w = windows; w; w = w->next) {
          // Only a visible message dialog counts; until there is one the timeout keeps running
          // every 20 ms.
          if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
            box = GTK_WIDGET(w->data);
          }
        }
        g_list_free(windows);
        if (!box) return G_SOURCE_CONTINUE;
        if (!*s->timerFired) return G_SOURCE_CONTINUE;  // the timer runs while the box is up
        s->found = true;
        s->modal = gtk_window_get_modal(GTK_WINDOW(box));
        s->ownedByMain = gtk_window_get_transient_for(GTK_WINDOW(box)) == GTK_WINDOW(s->main);
        // Copied into a string, because GTK's title goes away with the box.
        s->title = gtk_window_get_title(GTK_WINDOW(box));
        // Taken while the box is still open, to show that the notes did not wait for its end.
        s->notesBefore = s->dialog->notes.size();
        // Everything is recorded before this, since the response closes the box and lets the
        // worker go on.
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
        return G_SOURCE_REMOVE;
      },
      &seen);
  const bool finished = RunUntil([&] { return workerDone; });
  // A watcher that found the box has removed itself by returning G_SOURCE_REMOVE, and its id is no
  // longer valid. One that did not must be stopped, as it points at `seen` on this stack.
  if (!seen.found) g_source_remove(watcher);
  ASSERT_TRUE(finished);
  worker.join();
  EXPECT_TRUE(seen.found);
  // Everything posted before the box was handled first, in order, on this thread.
  EXPECT_EQ(seen.notesBefore, 200u);
  ASSERT_EQ(dialog->notes.size(), 200u);
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(dialog->notes[static_cast<std::size_t>(i)], std::to_string(i));
  EXPECT_EQ(dialog->noteThread, std::this_thread::get_id());
  EXPECT_TRUE(seen.modal);
  EXPECT_TRUE(seen.ownedByMain);
  EXPECT_EQ(seen.title, "VeskQuarrimX");
  EXPECT_EQ(timerThread, std::this_thread::get_id());
}

TEST_F(GtkWindowTest, TheCopyReadsWhatThePageWillRead) {
  // Read at once, before the page runs the writes, and again once it has.
  dialog->SetElementHtml("Choice",
                         "<option value=\"p\">P</option><option selected>Q &amp;  r</option>"
                         "<option selected value=\"s\">S</option>");
  // A single-line input drops line breaks from its value, so "one\ntwo" has to read "onetwo".
  dialog->SetElementProperty("Note", PROPERTY_VALUE, "one\ntwo");
  const auto copy = [] {
    const auto* choice = dialog->Window()->FindElement("Choice");
    const auto* note = dialog->Window()->FindElement("Note");
    if (!choice || !note) return std::string("<none>");
    std::string text;
    for (const auto& option : choice->options) text += option + ",";
    return text + std::to_string(choice->selectedIndex) + "|" + choice->value + "|" + note->value;
  };
  // Taken before any Eval, which would give the page time to run the writes and report back.
  const std::string atOnce = copy();
  // The second option has no value attribute, so its text counts, with the entity decoded and the
  // double space collapsed: "Q & r". Two options are marked selected and the last wins, which
  // gives index 2 and value "s".
  EXPECT_EQ(atOnce, "p,Q & r,s,2|s|onetwo");
  EXPECT_EQ(Eval("(() => { const s = document.getElementById('Choice');"
                 " return Array.from(s.options, (o) => o.value + ',').join('') + s.selectedIndex +"
                 " '|' + s.value + '|' + document.getElementById('Note').value; })()"),
            atOnce);
  Spin(200);  // the page's answer to the writes has come back
  // The page's report must leave the copy as it was, or a dialog could read two different answers
  // for one write.
  EXPECT_EQ(copy(), atOnce);
  // Puts the options and the note back for the tests that follow.
  dialog->SetElementHtml("Choice",
                         "<option value=\"a\">Alpha</option><option value=\"b\">Beta</option>"
                         "<option value=\"c\">Gamma</option>");
  dialog->SetElementProperty("Note", PROPERTY_VALUE, "start");
}

TEST_F(GtkWindowTest, ABoundSelectWrittenWholeIsReadAtOnce) {
  dialog->SetElementOuterHtml(
      "Choice",
      "<select id=\"Choice\" name=\"Choice\"><option value=\"x\">Ex</option>"
      "<option value=\"y\" selected>Why</option></select>");
  dialog->UpdateData(true);  // before the page has even seen the write
  // The mark on the second option decides: value "y", index 1.
  EXPECT_EQ(dialog->choice, "y");
  EXPECT_EQ(dialog->choiceIndex, 1);
  EXPECT_EQ(Eval("document.getElementById('Choice').value"), "y");
  const auto* state = dialog->Window()->FindElement("Choice");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->options, (std::vector<std::string>{"x", "y"}));
}

// The client area is exactly what was asked, as GTK lays out the real view,
// growing and shrinking; under Wayland GTK draws a title bar of its own
// around it, which the window's size must leave out.
TEST_F(GtkWindowTest, TheViewGetsExactlyTheClientAreaAskedFor) {
  GtkWidget* view = window->NativeView();
  // Polls the allocation, since GTK lays the view out only when the main loop runs.
  const auto viewIs = [&](int width, int height) {
    return RunUntil(
        [&] {
          GtkAllocation allocation;
          gtk_widget_get_allocation(view, &allocation);
          return allocation.width == width && allocation.height == height;
        },
        5000);
  };
  // Goes up and down, so a minimum size left over from the larger layout would show. It ends at
  // 400 x 300, the size the window started with.
  for (const platform::Size size : {platform::Size{520, 410}, platform::Size{1200, 960},
                                    platform::Size{300, 200}, platform::Size{400, 300}}) {
    dialog->SetClientSize(size.width, size.height, 0);
    EXPECT_TRUE(viewIs(size.width, size.height)) << size.width << "x" << size.height;
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(window->NativeWindow()), &width, &height);
    EXPECT_EQ(width, size.width);
    // The menu bar's height is added on top of the client area: a view 200 high needs a window of
    // 200 plus the bar.
    EXPECT_EQ(height, size.height + gtk_widget_get_allocated_height(window->NativeMenuBar()));
  }
}

// WebKit's snapshot, as File > Save Image writes it: a PNG of the view's
// size in screen pixels, of what the page shows (not one flat colour).
TEST_F(GtkWindowTest, TheSnapshotIsAPngOfTheViewAsShown) {
  dialog->SetClientSize(400, 300, 0);
  ASSERT_TRUE(RunUntil([&] { return window->ClientSize() == platform::Size{400, 300}; }, 5000));
  // Gives the page time to repaint at this size before its picture is taken.
  Spin(200);
  std::optional<platform::PageSnapshot> shot;
  // The picture arrives through a callback, so the optional tells "not yet" from a snapshot that
  // came back with an error.
  window->SnapshotPage([&](platform::PageSnapshot taken) { shot = std::move(taken); });
  ASSERT_TRUE(RunUntil([&] { return shot.has_value(); }, 10000));
  ASSERT_TRUE(shot->status) << shot->status.error().message();
  EXPECT_EQ(shot->size, window->ClientSize());
  // A fatal check, so that the signature below is compared only when there are more than eight
  // bytes.
  ASSERT_GT(shot->png.size(), 8u);
  EXPECT_EQ(shot->png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

  // Tests the encoder without WebKit, on a surface of known size.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
  const platform::PageSnapshot encoded = platform::gtk::EncodePng(image);
  cairo_surface_destroy(image);
  EXPECT_TRUE(encoded.status);
  EXPECT_EQ(encoded.size, (platform::Size{3, 2}));
  // For a negative width cairo returns a surface in an error state, not null, so it can be passed
  // on and destroyed like any other.
  cairo_surface_t* broken = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, 2);
  EXPECT_FALSE(platform::gtk::EncodePng(broken).status) << "a surface in error gives no picture";
  cairo_surface_destroy(broken);
}

// Last: a picture of the window as the tests left it.
TEST_F(GtkWindowTest, AWindowLargerThanTheScreenKeepsItsMenuBarOnTheScreen) {
  if (!platform::gtk::CanPlaceWindows(gdk_display_get_default())) {
    GTEST_SKIP() << "the compositor places windows";
  }
  // Larger than the 1280 x 1024 screen, as a high zoom makes it.
  dialog->SetClientSize(1600, 1300, 0);
  ASSERT_TRUE(RunUntil([] { return window->ClientSize() == platform::Size{1600, 1300}; }, 5000));
  Spin(300);  // the resize reaches the X server
  // Plain centring would put the corner at (1280 - 1600) / 2 = -160 and (1024 - 1300) / 2 = -138,
  // with the menu bar off the screen. The window has to stop at 0, 0 instead.
  dialog->CenterWindow();
  // Starts at a position that cannot pass, so the check depends on what GDK reports.
  int x = -1, y = -1;
  const auto atTopLeft = [&] {
    gdk_window_get_root_origin(gtk_widget_get_window(window->NativeWindow()), &x, &y);
    return x == 0 && y == 0;
  };
  EXPECT_TRUE(RunUntil(atTopLeft, 5000)) << "top left corner at " << x << "," << y;

  // Small and centred again, so that the picture below shows the whole window.
  dialog->SetClientSize(400, 300, 0);
  ASSERT_TRUE(RunUntil([] { return window->ClientSize() == platform::Size{400, 300}; }, 5000));
  Spin(300);
  dialog->CenterWindow();
}

TEST_F(GtkWindowTest, ZzScreenshot) {
  if (!platform::gtk::CanPlaceWindows(gdk_display_get_default())) {
    GTEST_SKIP() << "GTK cannot read a window's pixels back under Wayland";
  }
  dialog->SetElementHtmlPadded("Message", "Every element operation reached the page.");
  dialog->SetElementProperty("Heading", PROPERTY_INNER_TEXT, "Window layer");
  // Waits for an answer from the page, so that the two writes above have been run before the
  // picture is taken; the pause after it is for the repaint.
  Eval("'flush'");
  Spin(300);
  GdkWindow* gdkWindow = gtk_widget_get_window(window->NativeWindow());
  const int width = gdk_window_get_width(gdkWindow);
  const int height = gdk_window_get_height(gdkWindow);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdkWindow, 0, 0, width, height);
  ASSERT_NE(shot, nullptr);
  const fs::path out = VQX_UI_SCREENSHOT;
  fs::create_directories(out.parent_path());
  EXPECT_TRUE(gdk_pixbuf_save(shot, out.c_str(), "png", nullptr, nullptr));
  g_object_unref(shot);
  std::printf("screenshot: %s\n", out.c_str());
}

}  // namespace
}  // namespace vqx::ui

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // GTK has to be up before a window can be made. Google Test has already taken its own flags out
  // of the arguments by then.
  if (!vqx::platform::gtk::InitGtk(&argc, &argv)) {
    std::fprintf(stderr, "no display: run this test through with_xvfb.sh\n");
    return 1;
  }
  auto factory = vqx::platform::gtk::MakeHtmlWindowFactory();
  vqx::ui::g_factory = dynamic_cast<vqx::platform::gtk::GtkHtmlWindowFactory*>(factory.get());
  // Replaces the hand-over to the desktop with a recorder, so no browser starts during the tests.
  vqx::ui::g_factory->SetExternalOpener(
      [](const std::string& uri) { vqx::ui::g_opened.push_back(uri); });
  vqx::ui::CDHtmlDialogEx::SetWindowFactory(factory.get());
  const int result = RUN_ALL_TESTS();
  // The dialog class holds a plain pointer to the factory, so it is cleared before `factory` goes
  // out of scope.
  vqx::ui::CDHtmlDialogEx::SetWindowFactory(nullptr);
  return result;
}
