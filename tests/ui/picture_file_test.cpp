// Where File > Save Image proposes to put the picture, and its name.

#include "ui/picture_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/temp_app_paths.h"

namespace vqx::ui {
namespace {

// Each part is padded with zeros, so 7 March 09:05:02 becomes 20260307-090502, and names sorted as
// text are in order of time.
TEST(PictureFileName, IsTheProductAndTheLocalTimeInDigits) {
  EXPECT_EQ(PictureFileName({2026, 3, 7, 9, 5, 2}), "VeskQuarrimX-20260307-090502.png");
  EXPECT_EQ(PictureFileName({1999, 12, 31, 23, 59, 59}), "VeskQuarrimX-19991231-235959.png");
}

TEST(PicturesFolderOf, ReadsTheLineAsXdgUserDirsWritesIt) {
  struct Case {
    const char* why;
    const char* text;
    // No value means that the text names no usable folder, and the caller has to choose another
    // one.
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"the usual line", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
       "/home/ann/Pictures"},
      {"a translated name with a space", "XDG_PICTURES_DIR=\"$HOME/Mes images\"", "/home/ann/Mes images"},
      {"an absolute path", "XDG_PICTURES_DIR=\"/srv/shots/\"\n", "/srv/shots"},
      {"escaped quotes", "XDG_PICTURES_DIR=\"$HOME/a \\\"b\\\"\"", "/home/ann/a \"b\""},
      {"the last line wins", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"",
       "/home/ann/B"},
      {"CRLF line ends", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\r\n", "/home/ann/Pictures"},
      {"a comment only", "# XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", std::nullopt},
      {"the home folder: no pictures folder", "XDG_PICTURES_DIR=\"$HOME/\"", std::nullopt},
      {"a relative path is not allowed", "XDG_PICTURES_DIR=\"Pictures\"", std::nullopt},
      {"unquoted", "XDG_PICTURES_DIR=$HOME/Pictures", std::nullopt},
      {"another variable", "XDG_PICTURES_DIRS=\"$HOME/x\"\n$HOMEX=1", std::nullopt},
      {"$HOME not a whole word", "XDG_PICTURES_DIR=\"$HOMEX/y\"", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    // With /home/ann as home, "$HOME/Mes images" becomes /home/ann/Mes images. A slash at the end
    // is dropped, and a result equal to the home folder itself counts as none.
    EXPECT_EQ(PicturesFolderOf(c.text, "/home/ann"), c.folder) << c.why;
  }
  EXPECT_EQ(PicturesFolderOf("XDG_PICTURES_DIR=\"$HOME/Pictures\"", ""), std::nullopt)
      << "no home to expand";
}

TEST(ProposedPictureFolder, ThePicturesFolderWhenItExistsElseHome) {
  test::TempAppPaths temp{"vqx-pictures"};
  // With an empty folder name the paths below would be relative, and the test would write into the
  // current directory.
  ASSERT_FALSE(temp.dir.empty());
  const std::string home = (temp.dir / "home").string();
  const std::string config = home + "/.config";
  // Creates the home folder too, as the parent of .config.
  std::filesystem::create_directories(config);
  // The check for a folder is passed in; here it asks the real file system, so each step below
  // changes the result by creating something.
  const auto isFolder = [](const std::string& path) {
    return std::filesystem::is_directory(path);
  };

  EXPECT_EQ(ProposedPictureFolder(config, home, isFolder), home) << "no user-dirs.dirs";
  std::ofstream(config + "/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(ProposedPictureFolder(config, home, isFolder), home) << "named but not there";
  std::filesystem::create_directories(home + "/Bilder");
  EXPECT_EQ(ProposedPictureFolder(config, home, isFolder), home + "/Bilder");
  // The settings file still names a folder below $HOME, but there is no home to put in its place.
  EXPECT_EQ(ProposedPictureFolder(config, "", isFolder), "") << "no home at all";
  // The home folder is checked as well: one that does not exist is not proposed.
  EXPECT_EQ(ProposedPictureFolder("", home + "/gone", isFolder), "") << "a home that is gone";
}

}  // namespace
}  // namespace vqx::ui
