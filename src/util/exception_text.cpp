/*
 * Turns exceptions into text by throwing them again and catching them by type.
 */
#include "util/exception_text.hpp"

namespace pt {

std::string current_exception_text() {
  try {
    // With no exception being handled, a bare throw ends the program, so callers must be inside a
    // catch block.
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

std::string exception_text(std::exception_ptr error) {
  if (!error) return "no failure";
  try {
    std::rethrow_exception(error);
  } catch (...) {
    return current_exception_text();
  }
}

}  // namespace pt
