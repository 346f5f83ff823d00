#pragma once
// Every fixed system location (/Applications, /Library/..., /private/var/folders, ...)
// resolves through here, so tests and the browser server can move them under a folder.
#include <string>
#include <string_view>

namespace pt {

class SystemRoots {
 public:
  SystemRoots() = default;
  explicit SystemRoots(std::string prefix);
  // "/Applications" -> "<prefix>/Applications"; unchanged without a prefix.
  std::string resolve(std::string_view absolute_path) const;
  const std::string& prefix() const { return prefix_; }

 private:
  std::string prefix_;
};

}  // namespace pt
