/*
 * Replaces a bare name by the path found and hands arguments and time-out on untouched; when the
 * lookup fails, the inner runner is not called at all.
 */
#include "platform/path_lookup_runner.hpp"

#include "platform/program_path.hpp"

namespace pt {

Result<ProcessOutput> PathLookupRunner::run(const std::string& program,
                                            const std::vector<std::string>& args,
                                            std::chrono::milliseconds timeout) {
  if (program.find('/') != std::string::npos) return inner_->run(program, args, timeout);
  auto found = find_program_on_path(program);
  if (!found) return fail("program not found: " + program);
  return inner_->run(*found, args, timeout);
}

}  // namespace pt
