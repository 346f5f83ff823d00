#pragma once
// What escaped a piece of work, as a text for a failure record or a log line.
#include <exception>
#include <string>

namespace pt {

// Inside a catch block: the text of the exception being handled (its what()), or
// "unknown failure" for anything that is not a std::exception.
std::string current_exception_text();
// The same for an exception kept for later ("no failure" for none).
std::string exception_text(std::exception_ptr error);

}  // namespace pt
