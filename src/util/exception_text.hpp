#pragma once
// What escaped a piece of work, as a text for a failure record or a log line.
#include <string>

namespace pt {

// Inside a catch block: the text of the exception being handled (its what()), or
// "unknown failure" for anything that is not a std::exception.
std::string current_exception_text();

}  // namespace pt
