#pragma once
// The reason shown for a scan item that carries none of its own.
#include <string>

#include "scanner/clean_item.hpp"

namespace pt {

std::string default_item_reason(const CleanItem& item);

}  // namespace pt
