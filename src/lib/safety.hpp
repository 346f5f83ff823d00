#pragma once
// The risk level of an item or a category, shared by the scan, the cleanup history,
// the one-click plan, the uninstaller and the AI layer.
#include <string_view>

#include "util/json.hpp"

namespace pt {

enum class Safety { safe, careful, risky };

std::string_view safety_text(Safety safety);
// A JSON string value, for objects built at run time.
Json safety_to_json(Safety safety);
// Exact texts only ("Safe" is an error).
Result<Safety> read_safety(const Json& value);

// The member "safety" with the level's text; the pretty and the compact forms are
// both written from the object it fills.
void write_safety_field(Json& object, Safety safety);

}  // namespace pt
