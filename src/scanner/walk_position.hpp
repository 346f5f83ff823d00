#pragma once
// A place in the index walk as one byte string: the root's index, then each entry's
// index on the way down. Each index is written so that comparing two strings byte by
// byte orders their places as the walk reaches them (a folder before what lies below
// it, and before its later siblings). For the usual depths it fits inside the string
// itself, so making one allocates nothing and comparing one follows no pointer.
#include <cstdint>
#include <string>

namespace pt {

std::string root_walk_position(std::uint32_t root);
std::string child_walk_position(const std::string& parent, std::uint32_t index);

}  // namespace pt
