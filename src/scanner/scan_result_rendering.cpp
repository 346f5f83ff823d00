// The stored result's text, its categories written side by side: they hold nearly all
// of it, and the finished scan waits for the text before anything is written or sent.
#include <future>
#include <string_view>
#include <vector>

#include "scanner/scan_result.hpp"

namespace pt {
namespace {

// Where the categories stand in to_pretty's text of the result: two levels deep, in the
// list that is the top object's "categories" member. A raw line break never occurs
// inside a string, so the empty list's line is found only where the member is.
constexpr int kCategoryLevel = 2;
constexpr std::string_view kEmptyCategories = "\n  \"categories\": []";

std::string category_text(const Category& category) {
  return to_pretty_at(category_to_json(category), kCategoryLevel);
}

}  // namespace

std::string write_scan_result_json(const ScanResult& result) {
  if (result.categories.size() < 2) return to_pretty(scan_result_to_json(result));
  // Rendered here when no thread can be had.
  std::vector<std::future<std::string>> others;
  others.reserve(result.categories.size() - 1);
  for (std::size_t i = 1; i < result.categories.size(); ++i)
    others.push_back(
        std::async(std::launch::async | std::launch::deferred,
                   [&category = result.categories[i]] { return category_text(category); }));
  std::string outer = to_pretty(scan_result_to_json_with(result, Json::array()));
  std::vector<std::string> texts;
  texts.reserve(result.categories.size());
  texts.push_back(category_text(result.categories.front()));
  for (auto& other : others) texts.push_back(other.get());

  const std::size_t at = outer.find(kEmptyCategories) + kEmptyCategories.size() - 2;
  const std::string_view open = "[\n    ";
  const std::string_view between = ",\n    ";
  const std::string_view close = "\n  ]";
  std::size_t size = outer.size() - 2 + open.size() + close.size();
  for (const std::string& t : texts) size += t.size() + between.size();
  std::string out;
  out.reserve(size);
  out.append(outer, 0, at);
  out += open;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i != 0) out += between;
    out += texts[i];
  }
  out += close;
  out.append(outer, at + 2);
  return out;
}

}  // namespace pt
