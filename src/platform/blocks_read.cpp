/*
 * Reads the process's input block count from getrusage; a failed call gives 0.
 */
#include "platform/blocks_read.hpp"

#include <sys/resource.h>

namespace pt {

std::uint64_t blocks_read_by_process() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<std::uint64_t>(usage.ru_inblock);
}

}  // namespace pt
