/*
 * Forwards to validate_user_path; an empty optional means the text raised no objection.
 */
#include "commands/clean/plan_path_text.hpp"

#include "apps/path_guards.hpp"

namespace pt {

std::optional<std::string> plan_path_text_error(std::string_view text) {
  return validate_user_path(text);
}

}  // namespace pt
