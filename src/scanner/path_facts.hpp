#pragma once
// The file facts shown with an item, read without following a link at the path.
#include <string>

#include "scanner/clean_item.hpp"

namespace pt {

CleanItemMeta collect_path_facts(const std::string& path);

}  // namespace pt
