#pragma once
// path_size on several threads. The folders below `path` are listed by up to `threads`
// threads at once; when the whole tree fits the entry cap the answer is the sum
// path_size gives (it then visits every entry too, in whatever order). A tree that
// reaches the cap is sized again by path_size itself, since which entries a capped
// walk counts depends on its order.
#include <cstdint>
#include <string>

namespace pt {

std::uint64_t path_size_parallel(const std::string& path, std::uint64_t cap, unsigned threads);

}  // namespace pt
