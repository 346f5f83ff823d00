#pragma once
// One item a cleanup could not remove, and the permission/io classification of its
// reason (the page points permission failures to the Full Disk Access setting).
#include <string>
#include <string_view>
#include <vector>

#include "util/json.hpp"

namespace pt {

inline constexpr const char* kFailurePermission = "permission";
inline constexpr const char* kFailureIo = "io";

struct CleanFailure {
  std::string item_id;
  std::string path;  // as the item stores it (display form for scan items)
  std::string reason;
  std::string category;  // "permission" or "io"; any text is kept on read

  bool operator==(const CleanFailure&) const = default;
};

// "permission" when the lower-cased text contains "permission denied", "operation
// not permitted", "os error 1", "os error 13", "权限" or "不允许"; else "io". Plain
// substring tests: "os error 17" counts as permission too.
std::string classify_failure(std::string_view reason);

CleanFailure make_clean_failure(std::string item_id, std::string path, std::string reason);
// For any item record with `id` and `path` (scan items, one-click items).
template <class Item>
CleanFailure make_clean_failure(const Item& item, std::string reason) {
  return make_clean_failure(item.id, item.path, std::move(reason));
}

Json clean_failure_to_json(const CleanFailure& failure);
// Writes `key` with the failures as an array of {itemId, path, reason, category}.
void write_clean_failures(Json& object, const std::string& key,
                          const std::vector<CleanFailure>& failures);
// Object or array form; all four members required.
Result<CleanFailure> read_clean_failure(const Json& value);

}  // namespace pt
