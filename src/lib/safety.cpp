/*
 * Maps the three safety levels to lower-case texts and back; a new level needs its text in both
 * safety_text and read_safety.
 */
#include "lib/safety.hpp"

#include "util/enum_text.hpp"

namespace pt {

std::string_view safety_text(Safety safety) {
  switch (safety) {
    case Safety::safe:
      return "safe";
    case Safety::careful:
      return "careful";
    // Falls to the return below, which also covers values outside the enum.
    case Safety::risky:
      break;
  }
  return "risky";
}

Json safety_to_json(Safety safety) {
  return Json(std::string(safety_text(safety)));
}

Result<Safety> read_safety(const Json& value) {
  return read_enum<Safety>(value, {"safe", "careful", "risky"});
}

void write_safety_field(Json& object, Safety safety) {
  object["safety"] = safety_to_json(safety);
}

}  // namespace pt
