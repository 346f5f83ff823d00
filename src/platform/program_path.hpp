#pragma once
// Finds a program the way a shell would (each PATH folder in turn), so the runner gets
// an absolute path and tests can put recording stubs first on PATH.
#include <optional>
#include <string>

namespace pt {

std::optional<std::string> find_program_on_path(const std::string& name);

}  // namespace pt
