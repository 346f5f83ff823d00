#pragma once
// Small files that build out to huge ones, for the readers' budgets: binary property
// lists whose objects are reached from many places or nest deep, and a PNG that
// declares a huge picture.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pt::test {

// The dictionary {"Bomb": top} where the bottom object is the string "x" and object i
// is an array of two references to object i - 1, `levels` arrays in all: a few hundred
// bytes for 2^(levels + 1) nodes.
std::string binary_plist_bomb(int levels);
// The dictionary {"Deep": top}, where each of `levels` arrays holds the next one.
std::string binary_plist_nest(int levels);
// One array of `count` references to the same string.
std::string binary_plist_wide(std::size_t count);

// A black PNG of `side` x `side` pixels, one bit each, whole and valid: a few kilobytes
// that a decoder expands to side * side * 3 bytes.
std::string png_bomb(std::uint32_t side);

}  // namespace pt::test
