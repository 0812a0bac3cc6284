/*
 * Runs the program's start-up, CQuarrimApp::InitInstance, against a recording fake of the system,
 * so no real file, window or process is touched. Start-up derives its paths from the executable's
 * path, checks three resource files and the browser component's version, and then runs the main
 * window, whose result decides whether a new instance is started. Each test sets the fake's
 * answers first, calls InitInstance once per app object, and reads the app's paths and the fake's
 * records afterwards.
 */
#include "app/quarrim_app.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ui/quarrim_dlg_app.h"

namespace vqx::app {
namespace {

// The system as start-up sees it, with every call recorded.
class FakeStartup final : public StartupServices {
 public:
  std::string exePath = "/opt/vqx/bin/vqx";
  std::set<std::string> missing;  // files that cannot be opened
  std::set<std::string> folders;  // folders that exist (none: the paths beside the executable)
  std::vector<std::string> opened;
  int browserVersion = 1100;
  // The default is an ordinary close: 2 is one of the results that must not start a new instance.
  int windowResult = 2;
  int windowsRun = 0;
  std::vector<std::string> messages;
  std::vector<std::string> captions;
  std::vector<std::string> started;

  std::string ExecutablePath() override { return exePath; }
  bool CanOpenForReading(const std::string& path) override {
    // Recorded before the answer is given, so a check that fails shows up in the list as well.
    opened.push_back(path);
    return missing.count(path) == 0;
  }
  bool IsFolder(const std::string& path) override { return folders.count(path) != 0; }
  // A plain suffix makes the expected settings path easy to derive: "/opt/vqx/bin/vqx" gives
  // "/opt/vqx/bin/vqx.ini".
  std::string SettingsPathFor(const std::string& exe) override { return exe + ".ini"; }
  void ShowMessage(const std::string& text, const std::string& caption) override {
    messages.push_back(text);
    captions.push_back(caption);
  }
  int BrowserComponentVersion() override { return browserVersion; }
  int RunMainWindow() override {
    ++windowsRun;
    return windowResult;
  }
  bool StartNewInstance(const std::string& exe) override {
    started.push_back(exe);
    return true;
  }
};

const std::string kDir = "/opt/vqx/bin";
// The later constants are built from kDir, so they must stay below it: strings at namespace scope
// are initialised in the order they are written.
const std::string kPage = kDir + "/VqxResource/dialog/Main.html";
const std::string kCss = kDir + "/VqxResource/theme/default/Main.css";
const std::string kLang = kDir + "/VqxResource/language/English.lang";

TEST(QuarrimApp, ComposesThePathsBesideTheExecutable) {
  CQuarrimApp app;
  FakeStartup system;
  // False is expected even though start-up succeeds and the window runs, so the return value does
  // not tell success from failure; the messages and windowsRun do.
  EXPECT_FALSE(app.InitInstance(system));
  EXPECT_EQ(app.mainPagePath, kPage);
  EXPECT_EQ(app.aboutPagePath, kDir + "/VqxResource/dialog/About.html");
  EXPECT_EQ(app.themeFolder, kDir + "/VqxResource/theme/");
  EXPECT_EQ(app.langFolder, kDir + "/VqxResource/language/");
  EXPECT_EQ(app.exeDir, kDir + "/");
  EXPECT_EQ(app.manualDir, kDir + "/");
  EXPECT_EQ(app.themeMenuPos, 2);
  EXPECT_EQ(app.langMenuPos, 4);
  EXPECT_EQ(app.settingsPath, "/opt/vqx/bin/vqx.ini");
  EXPECT_EQ(app.appTitle, "vqx");
  // The windows see the same paths.
  EXPECT_EQ(&ui::CurrentApplicationPaths(), &app);
  // The three checks, in order; the About page is not checked.
  EXPECT_EQ(system.opened, (std::vector<std::string>{kPage, kCss, kLang}));
  EXPECT_TRUE(system.messages.empty());
  EXPECT_EQ(system.windowsRun, 1);
}

// The folder part of "/vqx" is empty before its slash, so the paths must begin with exactly one
// slash, neither none nor two.
TEST(QuarrimApp, ExecutableAtTheRootGetsRootPaths) {
  CQuarrimApp app;
  FakeStartup system;
  system.exePath = "/vqx";
  app.InitInstance(system);
  EXPECT_EQ(app.exeDir, "/");
  EXPECT_EQ(app.mainPagePath, "/VqxResource/dialog/Main.html");
}

TEST(QuarrimApp, MissingResourceFileGivesItsMessageAndNoWindow) {
  struct Case {
    // Only files named here fail to open; the rest of the set-up is the fake's default.
    std::set<std::string> missing;
    const char* message;  // nullptr: no message, the window runs
  };
  const Case cases[] = {
      {{kPage}, "Not Found \"Main.html\"."},
      {{kCss}, "Not Found \"VqxResource\\theme\\default\\Main.css\"."},
      {{kLang}, "Not Found \"VqxResource\\language\\English.lang\"."},
      // The checks stop at the first failure.
      {{kCss, kLang}, "Not Found \"VqxResource\\theme\\default\\Main.css\"."},
      {{kPage, kCss, kLang}, "Not Found \"Main.html\"."},
      {{kDir + "/VqxResource/dialog/About.html"}, nullptr},
  };
  for (const Case& c : cases) {
    // A new app and a new fake for each case keep the recorded lists from carrying over.
    CQuarrimApp app;
    FakeStartup system;
    system.missing = c.missing;
    EXPECT_FALSE(app.InitInstance(system));
    if (c.message == nullptr) {
      EXPECT_TRUE(system.messages.empty());
      EXPECT_EQ(system.windowsRun, 1);
    } else {
      // Comparing the whole list also proves that a single message was shown, even where several
      // files are missing.
      EXPECT_EQ(system.messages, std::vector<std::string>{c.message});
      EXPECT_EQ(system.captions, std::vector<std::string>{"vqx"});
      EXPECT_EQ(system.windowsRun, 0) << c.message;
    }
  }
}

// With "/usr/bin/vqx" and an existing share folder, the resources come from
// "/usr/share/veskquarrim/VqxResource" and the manuals from the "manual" folder next to it, while
// exeDir still names the executable's own folder.
TEST(QuarrimApp, AnInstalledProgramFindsItsResourcesAndManualsUnderShare) {
  const std::string res = "/usr/share/veskquarrim/VqxResource";
  const std::string page = res + "/dialog/Main.html";
  const std::string css = res + "/theme/default/Main.css";
  const std::string lang = res + "/language/English.lang";
  CQuarrimApp app;
  FakeStartup system;
  system.exePath = "/usr/bin/vqx";
  // Leaves out "/usr/bin/VqxResource", since a resource folder there would be preferred.
  system.folders = {res};
  app.InitInstance(system);
  EXPECT_EQ(app.mainPagePath, page);
  EXPECT_EQ(app.aboutPagePath, res + "/dialog/About.html");
  EXPECT_EQ(app.themeFolder, res + "/theme/");
  EXPECT_EQ(app.langFolder, res + "/language/");
  EXPECT_EQ(app.manualDir, "/usr/share/veskquarrim/manual/");
  EXPECT_EQ(app.exeDir, "/usr/bin/");
  // Just these three entries: the choice between the two places is made without trying to open
  // files beside the executable.
  EXPECT_EQ(system.opened, (std::vector<std::string>{page, css, lang}));
  EXPECT_EQ(system.windowsRun, 1);

  // The checks and their messages are those of a folder beside the executable.
  for (const auto& [missing, message] :
       {std::pair{page, "Not Found \"Main.html\"."},
        std::pair{css, "Not Found \"VqxResource\\theme\\default\\Main.css\"."},
        std::pair{lang, "Not Found \"VqxResource\\language\\English.lang\"."}}) {
    CQuarrimApp other;
    FakeStartup installed;
    installed.exePath = "/usr/bin/vqx";
    installed.folders = {res};
    installed.missing = {missing};
    other.InitInstance(installed);
    EXPECT_EQ(installed.messages, std::vector<std::string>{message});
    EXPECT_EQ(installed.windowsRun, 0) << missing;
  }
}

TEST(QuarrimApp, AResourceFolderBesideTheExecutableWinsOverTheInstalledOne) {
  CQuarrimApp app;
  FakeStartup system;
  system.exePath = "/usr/bin/vqx";
  // Both folders exist, so the result depends on precedence alone. The manual folder follows the
  // same choice and becomes the executable's folder.
  system.folders = {"/usr/bin/VqxResource", "/usr/share/veskquarrim/VqxResource"};
  app.InitInstance(system);
  EXPECT_EQ(app.mainPagePath, "/usr/bin/VqxResource/dialog/Main.html");
  EXPECT_EQ(app.manualDir, "/usr/bin/");
}

// The limit lies between 470 and 471: the first is refused with a message and no window, the
// second is accepted. A version of 0 is refused in the same way.
TEST(QuarrimApp, EngineOlderThanTheMinimumIsRefused) {
  for (const auto& [version, accepted] :
       {std::pair{470, false}, std::pair{0, false}, std::pair{471, true}, std::pair{1100, true}}) {
    CQuarrimApp app;
    FakeStartup system;
    system.browserVersion = version;
    app.InitInstance(system);
    EXPECT_EQ(system.windowsRun, accepted ? 1 : 0) << version;
    if (accepted) {
      EXPECT_TRUE(system.messages.empty());
    } else {
      EXPECT_EQ(system.messages, std::vector<std::string>{"VeskQuarrim is required IE6 or later."});
    }
  }
}

TEST(QuarrimApp, OnlyTheRestartCodeStartsOneNewInstance) {
  // The other values cover zero's neighbours on both sides and an arbitrary larger number, so a
  // test for "not zero" or "positive" in place of equality would fail here.
  for (const int result : {ui::RESTART_CODE, 2, 1, -1, 5962}) {
    CQuarrimApp app;
    FakeStartup system;
    system.windowResult = result;
    EXPECT_FALSE(app.InitInstance(system));
    if (result == ui::RESTART_CODE) {
      // The new instance gets the executable's path unchanged, and is started once.
      EXPECT_EQ(system.started, std::vector<std::string>{"/opt/vqx/bin/vqx"});
      EXPECT_TRUE(app.restarted);
    } else {
      EXPECT_TRUE(system.started.empty()) << result;
      EXPECT_FALSE(app.restarted);
    }
  }
}

}  // namespace
}  // namespace vqx::app
