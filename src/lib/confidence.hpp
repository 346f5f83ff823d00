#pragma once
// How sure a plan is of an item, shared by the one-click plan and the uninstaller.
#include <string_view>

#include "util/json.hpp"

namespace pt {

enum class Confidence { high, medium, low };

std::string_view confidence_text(Confidence confidence);
Result<Confidence> read_confidence(const Json& value);

}  // namespace pt
