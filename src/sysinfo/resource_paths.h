#pragma once
// Where the program's data lives. A build or an unpacked copy keeps
// VqxResource and the manuals beside the executable; an installed program
// keeps them under <prefix>/share/veskquarrim, found from the executable's
// real location so that any prefix works. Both front ends ask here, so they
// always agree on the folder.

#include <functional>
#include <string>

namespace vqx::sysinfo {

inline constexpr const char* RESOURCE_FOLDER_NAME = "VqxResource";
// The installed data folder below the prefix, the parent of the executable's
// folder (/usr for /usr/bin/vqx), and the manuals' folder inside it.
inline constexpr const char* INSTALLED_DATA_FOLDER = "share/veskquarrim";
inline constexpr const char* INSTALLED_MANUAL_FOLDER = "manual";

// Whether a path names a folder; the system's answer, or a test's.
using FolderTest = std::function<bool(const std::string& path)>;

// The resource folder of an executable in `exeDir` (absolute, symlink-free),
// without a trailing slash: `exeDir`/VqxResource when that is a folder, else
// the installed one (/usr/bin gives /usr/share/veskquarrim/VqxResource) when
// that is a folder, else the one beside the executable again, so that the
// start-up checks name what is missing where a user would look first.
std::string FindResourceFolder(const std::string& exeDir, const FolderTest& isFolder);

// The manuals travel with the resources: `exeDir` itself when the resource
// folder is beside the executable, else <prefix>/share/veskquarrim/manual.
// With a trailing slash, ready for a file name.
std::string FindManualFolder(const std::string& exeDir, const FolderTest& isFolder);

// Whether the executable in `exeDir` runs from the installed layout (its
// resources are not beside it).
bool RunsInstalled(const std::string& exeDir, const FolderTest& isFolder);

// The same for this process, from the executable's real location.
std::string SystemResourceFolder();
std::string SystemManualFolder();
bool SystemRunsInstalled();

}  // namespace vqx::sysinfo
