#include "sysinfo/resource_paths.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vqx::sysinfo {
namespace {

TEST(ResourcePaths, BesideTheExecutableFirstThenTheInstalledLayoutThenBesideAgain) {
  const struct {
    const char* exeDir;
    std::set<std::string> folders;
    const char* resources;
    const char* manuals;
    bool installed;
  } cases[] = {
      // A build folder or an unpacked copy.
      {"/home/ann/vqx/build",
       {"/home/ann/vqx/build/VqxResource"},
       "/home/ann/vqx/build/VqxResource",
       "/home/ann/vqx/build/",
       false},
      // Installed under /usr and under /usr/local.
      {"/usr/bin",
       {"/usr/share/veskquarrim/VqxResource"},
       "/usr/share/veskquarrim/VqxResource",
       "/usr/share/veskquarrim/manual/",
       true},
      {"/usr/local/bin",
       {"/usr/local/share/veskquarrim/VqxResource", "/usr/share/veskquarrim/VqxResource"},
       "/usr/local/share/veskquarrim/VqxResource",
       "/usr/local/share/veskquarrim/manual/",
       true},
      // A copy beside the executable wins over an installed one.
      {"/usr/bin",
       {"/usr/bin/VqxResource", "/usr/share/veskquarrim/VqxResource"},
       "/usr/bin/VqxResource",
       "/usr/bin/",
       false},
      // Neither: the folder beside the executable, where start-up reports what is missing.
      {"/opt/vqx", {}, "/opt/vqx/VqxResource", "/opt/vqx/", false},
      // Only the executable's own prefix counts.
      {"/opt/vqx/bin",
       {"/usr/share/veskquarrim/VqxResource"},
       "/opt/vqx/bin/VqxResource",
       "/opt/vqx/bin/",
       false},
      // The root, with or without its slash, and a trailing slash elsewhere.
      {"/",
       {"/share/veskquarrim/VqxResource"},
       "/share/veskquarrim/VqxResource",
       "/share/veskquarrim/manual/",
       true},
      {"/bin",
       {"/share/veskquarrim/VqxResource"},
       "/share/veskquarrim/VqxResource",
       "/share/veskquarrim/manual/",
       true},
      {"/usr/bin/",
       {"/usr/share/veskquarrim/VqxResource"},
       "/usr/share/veskquarrim/VqxResource",
       "/usr/share/veskquarrim/manual/",
       true},
  };
  for (const auto& c : cases) {
    const FolderTest isFolder = [&c](const std::string& path) {
      return c.folders.count(path) != 0;
    };
    EXPECT_EQ(FindResourceFolder(c.exeDir, isFolder), c.resources) << c.exeDir;
    EXPECT_EQ(FindManualFolder(c.exeDir, isFolder), c.manuals) << c.exeDir;
    EXPECT_EQ(RunsInstalled(c.exeDir, isFolder), c.installed) << c.exeDir;
  }
}

}  // namespace
}  // namespace vqx::sysinfo
