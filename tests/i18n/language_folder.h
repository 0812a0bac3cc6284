#pragma once
// A fresh language folder for one test, with files written into it; removed
// with everything in it afterwards.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vqx::i18n::test {

class LanguageFolder {
 public:
  LanguageFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "vqx-lang-XXXXXX").string();
    if (mkdtemp(name.data()) != nullptr) root_ = name;
  }
  ~LanguageFolder() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  LanguageFolder(const LanguageFolder&) = delete;
  LanguageFolder& operator=(const LanguageFolder&) = delete;

  // The folder with a trailing '/', as the window keeps it.
  std::string path() const { return root_.string() + "/"; }
  bool ok() const { return !root_.empty(); }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(root_ / name, std::ios::binary) << text;
  }
  // A language file with a display name and locale ids.
  void Language(const std::string& stem, const std::string& name, const std::string& ids) const {
    Write(stem + ".lang", "[Language]\nLANGUAGE=" + name + "\nLOCALE_ID=" + ids + "\n");
  }
  void Folder(const std::string& name) const { std::filesystem::create_directory(root_ / name); }

 private:
  std::filesystem::path root_;
};

}  // namespace vqx::i18n::test
