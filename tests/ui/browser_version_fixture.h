#pragma once
// A browser version for the window tests: the HTML engine reports `text` as
// its version (version x 100 is what the windows compare), and the kept
// version is forgotten before and after, as in a new process.

#include <optional>
#include <string>

#include "sysinfo/version.h"

namespace vqx::ui {

class FixedBrowserVersion final : public sysinfo::VersionSource {
 public:
  explicit FixedBrowserVersion(std::string text) : text_(std::move(text)) {
    sysinfo::testing::ResetBrowserVersion();
    sysinfo::SetVersionSource(this);
  }
  ~FixedBrowserVersion() override {
    sysinfo::SetVersionSource(nullptr);
    sysinfo::testing::ResetBrowserVersion();
  }
  FixedBrowserVersion(const FixedBrowserVersion&) = delete;
  FixedBrowserVersion& operator=(const FixedBrowserVersion&) = delete;

  std::string FileVersionText(const std::string&) override { return {}; }
  std::optional<std::string> BrowserVersionText() override { return text_; }

 private:
  std::string text_;
};

}  // namespace vqx::ui
