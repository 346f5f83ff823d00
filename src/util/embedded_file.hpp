#pragma once
// Files built into the program: the web page (ui/dist) and the rule files (rules/).
#include <optional>
#include <string_view>
#include <vector>

namespace pt {

struct EmbeddedFile {
  std::string_view path;  // relative, "/"-separated
  std::string_view bytes;
};

const std::vector<EmbeddedFile>& embedded_ui_files();
const std::vector<EmbeddedFile>& embedded_rule_files();

// Exact lookup by relative path; never touches the disk.
std::optional<std::string_view> find_embedded(const std::vector<EmbeddedFile>& files,
                                              std::string_view path);

}  // namespace pt
