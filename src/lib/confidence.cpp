/*
 * Maps the confidence levels to their JSON texts and back.
 */
#include "lib/confidence.hpp"

#include "util/enum_text.hpp"

namespace pt {

std::string_view confidence_text(Confidence confidence) {
  switch (confidence) {
    case Confidence::high:
      return "high";
    case Confidence::medium:
      return "medium";
    case Confidence::low:
      break;
  }
  return "low";
}

Result<Confidence> read_confidence(const Json& value) {
  // The index is cast straight to the enum, so this list must keep the declaration order of
  // Confidence.
  auto index = read_variant(value, {"high", "medium", "low"});
  if (!index) return fail(index.error());
  return static_cast<Confidence>(*index);
}

}  // namespace pt
