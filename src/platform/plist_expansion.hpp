#pragma once
// How many nodes a property list builds out to, counted on its bytes before anything
// is built: a binary list can reach one object from many places, so a few hundred
// bytes can stand for millions of nodes, and its parser recurses once per level.
#include <cstddef>
#include <string_view>

namespace pt {

struct PlistBudget {
  std::size_t nodes = 0;
  int depth = 0;  // the top value is at depth 0
};

// Whether `bytes` builds out to at most `budget.nodes` nodes. A binary list is walked
// through its object table, an object counted as often as it is reached (the parser
// copies it each time), none deeper than `budget.depth`; one whose tables do not hold
// together does not fit. Any other text counts its XML elements, an upper bound of its
// nodes, and how deep they nest.
bool plist_fits_budget(std::string_view bytes, const PlistBudget& budget);

}  // namespace pt
