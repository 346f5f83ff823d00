#pragma once
// How much this process has read from the disk: blocks read since it started, metadata
// included. Work that sees it grow is waiting on the disk rather than on the processor.
#include <cstdint>

namespace pt {

std::uint64_t blocks_read_by_process();

}  // namespace pt
