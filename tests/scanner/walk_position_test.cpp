#include "scanner/walk_position.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace pt {
namespace {

std::string position_of(const std::vector<std::uint32_t>& path) {
  std::string p = root_walk_position(path[0]);
  for (std::size_t i = 1; i < path.size(); ++i) p = child_walk_position(p, path[i]);
  return p;
}

// Positions compare as the index paths they stand for, across every width an index is
// written in, and a folder comes before what lies below it.
TEST(WalkPosition, OrdersAsTheWalkReachesPlaces) {
  const std::uint32_t widths[] = {0,      1,        0x7F,     0x80,      0xFF,       0x3FFF,
                                  0x4000, 0x1FFFFF, 0x200000, 0xFFFFFFF, 0x10000000, 0xFFFFFFFF};
  std::vector<std::vector<std::uint32_t>> paths;
  for (std::uint32_t a : widths) {
    paths.push_back({a});
    for (std::uint32_t b : widths) paths.push_back({a, b});
  }
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    std::vector<std::uint32_t> p(1 + rng() % 6);
    for (auto& x : p) x = widths[rng() % std::size(widths)] + (rng() % 3 == 0 ? rng() % 300 : 0);
    paths.push_back(p);
  }
  for (const auto& a : paths)
    for (std::size_t j = 0; j < paths.size(); j += 37) {
      const auto& b = paths[j];
      ASSERT_EQ(position_of(a) < position_of(b), a < b);
      ASSERT_EQ(position_of(a) == position_of(b), a == b);
    }
}

}  // namespace
}  // namespace pt
