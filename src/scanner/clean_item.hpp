#pragma once
// One reclaimable path of a scan (`CleanItem`) and its file facts (`CleanItemMeta`).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/safety.hpp"
#include "util/json.hpp"

namespace pt {

enum class FileKind { file, directory, symlink, other };

std::string_view file_kind_text(FileKind kind);
Result<FileKind> read_file_kind(const Json& value);

// The facts of one path, gathered without following a link at the path itself.
struct CleanItemMeta {
  FileKind file_type = FileKind::other;
  std::optional<std::string> modified_at;
  std::optional<std::string> accessed_at;
  std::optional<std::string> created_at;
  bool is_hidden = false;
  bool is_symlink = false;
  std::optional<std::uint64_t> child_count;
  std::vector<std::string> sample_children;

  bool operator==(const CleanItemMeta&) const = default;
};

struct CleanItem {
  std::string id;    // "{category id}:{absolute path}"
  std::string name;  // last component
  std::string path;  // display form ("~/…")
  std::uint64_t size = 0;
  std::uint64_t days_ago = 0;
  bool selected = false;
  Safety safety = Safety::careful;
  std::string kind;
  bool removable = false;
  std::optional<std::string> app;
  std::optional<std::string> type;
  bool stale = false;
  std::optional<std::uint64_t> copies;
  std::optional<std::string> duplicate_group_id;
  std::optional<std::string> reason;
  std::optional<std::string> source;
  // Set by the rule annotation: all ten for an annotated item, only user_risk,
  // default_selected and requires_confirmation for a denied one.
  std::optional<std::string> rule_id;
  std::optional<std::string> rule_version;
  std::optional<std::string> internal_risk;
  std::optional<std::string> user_risk;
  std::optional<bool> default_selected;
  std::optional<bool> requires_confirmation;
  std::optional<std::string> cleanup_mode;
  std::optional<bool> regenerable;
  std::optional<std::string> rule_description;
  std::optional<std::string> rule_ai_hint;
  std::optional<CleanItemMeta> meta;

  bool operator==(const CleanItem&) const = default;
};

Json item_meta_to_json(const CleanItemMeta& meta);
// The member "meta" with the facts' object, or null.
void serialize_item_meta(Json& object, const std::optional<CleanItemMeta>& meta);
Json clean_item_to_json(const CleanItem& item);

Result<CleanItemMeta> read_item_meta(const Json& value);
Result<CleanItem> read_clean_item(const Json& value);

}  // namespace pt
