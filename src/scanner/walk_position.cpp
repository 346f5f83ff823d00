#include "scanner/walk_position.hpp"

namespace pt {
namespace {

// The first byte tells the length (1 to 5 bytes) and the bytes run from the highest
// down, so a smaller index always compares lower and no index is the start of another.
void append_index(std::string& out, std::uint32_t i) {
  auto byte = [&out](std::uint32_t b) { out.push_back(static_cast<char>(b & 0xFF)); };
  if (i < 0x80) {
    byte(i);
  } else if (i < 0x4000) {
    byte(0x80 | (i >> 8));
    byte(i);
  } else if (i < 0x200000) {
    byte(0xC0 | (i >> 16));
    byte(i >> 8);
    byte(i);
  } else if (i < 0x10000000) {
    byte(0xE0 | (i >> 24));
    byte(i >> 16);
    byte(i >> 8);
    byte(i);
  } else {
    byte(0xF0);
    byte(i >> 24);
    byte(i >> 16);
    byte(i >> 8);
    byte(i);
  }
}

}  // namespace

std::string root_walk_position(std::uint32_t root) {
  std::string out;
  append_index(out, root);
  return out;
}

std::string child_walk_position(const std::string& parent, std::uint32_t index) {
  std::string out;
  out.reserve(parent.size() + 5);
  out = parent;
  append_index(out, index);
  return out;
}

}  // namespace pt
