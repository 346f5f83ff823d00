#pragma once
// One path the uninstaller proposes to move to the Trash with an application, and the
// short record the list and the execution result carry.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/confidence.hpp"
#include "lib/safety.hpp"
#include "util/json.hpp"

namespace pt {

struct UninstallItem {
  std::string path;  // path text
  std::string label;
  std::string kind;
  std::uint64_t size_bytes = 0;
  Safety safety = Safety::careful;
  std::optional<std::string> rule_id;
  std::optional<std::string> rule_version;

  bool operator==(const UninstallItem&) const = default;
};

struct UninstallCandidate {
  std::string id;
  std::string path;  // path text (lossy UTF-8): JSON, ids and de-duplication
  std::string label;
  std::string kind;
  std::uint64_t size_bytes = 0;
  Safety risk = Safety::careful;
  Confidence confidence = Confidence::medium;
  std::vector<std::string> evidence;
  std::string reason;
  bool default_selected = false;
  bool requires_confirmation = true;
  bool shared = false;
  bool is_protected = false;
  std::optional<std::string> protected_reason;
  std::optional<std::string> rule_id;
  std::optional<std::string> rule_version;
  // The path's own bytes: the checks and the move act on these, never on the text,
  // which differs for names that are not UTF-8.
  std::string fs_path;
};

UninstallItem uninstall_item_of(const UninstallCandidate& candidate);

Json uninstall_item_to_json(const UninstallItem& item);
Json uninstall_items_to_json(const std::vector<UninstallItem>& items);
Json uninstall_candidate_to_json(const UninstallCandidate& candidate);

// Sum of the sizes of the candidates whose kind is not "bundle", saturating.
std::uint64_t sum_uninstall_data_bytes(const std::vector<UninstallCandidate>& candidates);

// "uninstall-" and the 64-bit FNV-1a hash of the path text as 16 lower-case hex digits.
std::string uninstall_item_id(const std::string& path_text);

}  // namespace pt
