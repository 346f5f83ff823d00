#pragma once
// The options of a scan: the `options` argument of `start_scan` and the input of the
// scan driver. Every member is optional; missing or null means absent.
#include <optional>
#include <string>
#include <vector>

#include "util/json.hpp"

namespace pt {

struct ScanOptions {
  std::optional<std::vector<std::string>> roots;
  std::optional<std::vector<std::string>> categories;
  std::optional<bool> include_hidden;
  std::optional<bool> aggressive;
  std::optional<std::vector<std::string>> excluded_paths;
  std::optional<std::vector<std::string>> excluded_apps;

  bool operator==(const ScanOptions&) const = default;
};

// An object (unknown members ignored) or an array of the six values in member order.
// Messages: "invalid length 2, expected struct ScanOptions with 6 elements", and the
// member readers' wrong-type texts.
Result<ScanOptions> read_scan_options(const Json& value);

}  // namespace pt
