/*
 * Checks folder listing and the readable-file test against real entries in a temporary folder,
 * covering order, folder marking and missing paths.
 */
#include "platform/dir_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "temp_dir.h"

namespace vqx::platform {
namespace {
using testing::TempDir;

TEST(DirListingTest, EntriesComeSortedByBytesWithFoldersMarked) {
  TempDir dir;
  for (const char* name : {"b.lang", "B.lang", "a.lang", "\xC3\xA9.lang"}) {
    std::ofstream(dir.path() + "/" + name) << "x";
  }
  ASSERT_EQ(mkdir((dir.path() + "/x.lang").c_str(), 0755), 0);
  // The link's target is relative to its own folder, and the listing must mark a link to a folder
  // as a folder.
  ASSERT_EQ(symlink("x.lang", (dir.path() + "/y.lang").c_str()), 0);

  const auto entries = ListFolder(dir.path());
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name + (e.isDirectory ? "/" : ""));
  // Byte order puts 'B' (0x42) before 'a' (0x61), and the UTF-8 name starting with 0xC3 after all
  // ASCII ones.
  EXPECT_EQ(names, (std::vector<std::string>{"B.lang", "a.lang", "b.lang", "x.lang/", "y.lang/",
                                             "\xC3\xA9.lang"}));
}

TEST(DirListingTest, AMissingFolderListsNothing) {
  EXPECT_TRUE(ListFolder("/nonexistent/vqx-folder").empty());
}

TEST(DirListingTest, OnlyARegularFileIsReadable) {
  TempDir dir;
  std::ofstream(dir.path() + "/f") << "x";
  EXPECT_TRUE(IsReadableFile(dir.path() + "/f"));
  EXPECT_FALSE(IsReadableFile(dir.path()));
  EXPECT_FALSE(IsReadableFile(dir.path() + "/missing"));
}

}  // namespace
}  // namespace vqx::platform
