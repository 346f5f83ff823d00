#pragma once
// Model lists as the settings page shows them: each element of a JSON list read into an
// entry (those that give nothing skipped), sorted by id in byte order with equal ids
// after the first dropped.
#include <algorithm>
#include <optional>
#include <vector>

#include "util/json.hpp"

namespace pt {

template <class Entry, class Parse>
std::vector<Entry> sorted_model_entries(const Json& list, Parse parse) {
  std::vector<Entry> entries;
  for (const auto& element : list)
    if (std::optional<Entry> entry = parse(element)) entries.push_back(std::move(*entry));
  auto by_id = [](const Entry& a, const Entry& b) { return a.id < b.id; };
  std::stable_sort(entries.begin(), entries.end(), by_id);
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const Entry& a, const Entry& b) { return a.id == b.id; }),
                entries.end());
  return entries;
}

}  // namespace pt
