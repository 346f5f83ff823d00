#include "platform/plist_expansion.hpp"

#include <cstdint>

namespace pt {
namespace {

// The trailer of a binary list: 6 unused bytes, the width of an offset and of an
// object reference, then the object count, the top object and where the offset table
// starts, 8 bytes each.
constexpr std::size_t kTrailerSize = 32;
constexpr std::size_t kHeaderSize = 8;  // "bplist" and a two-character version

std::uint64_t read_be(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v = (v << 8) | std::uint8_t(bytes[at + i]);
  return v;
}

class BinaryWalk {
 public:
  BinaryWalk(std::string_view bytes, const PlistBudget& budget)
      : bytes_(bytes), left_(budget.nodes), max_depth_(budget.depth) {}

  bool fits() {
    if (bytes_.size() < kHeaderSize + kTrailerSize) return false;
    std::size_t trailer = bytes_.size() - kTrailerSize;
    offset_width_ = std::uint8_t(bytes_[trailer + 6]);
    ref_width_ = std::uint8_t(bytes_[trailer + 7]);
    objects_ = read_be(bytes_, trailer + 8, 8);
    std::uint64_t top = read_be(bytes_, trailer + 16, 8);
    table_ = read_be(bytes_, trailer + 24, 8);
    if (offset_width_ < 1 || offset_width_ > 8 || ref_width_ < 1 || ref_width_ > 8 ||
        objects_ == 0 || top >= objects_ || table_ < kHeaderSize || table_ > trailer ||
        objects_ > (trailer - table_) / offset_width_)
      return false;
    return visit(top, 0);
  }

 private:
  std::string_view bytes_;
  std::size_t left_;
  int max_depth_;
  std::size_t offset_width_ = 0, ref_width_ = 0;
  std::uint64_t objects_ = 0, table_ = 0;

  bool visit(std::uint64_t object, int depth) {
    if (depth > max_depth_ || left_ == 0) return false;
    --left_;
    std::uint64_t at = read_be(bytes_, table_ + object * offset_width_, offset_width_);
    if (at < kHeaderSize || at >= table_) return false;
    std::uint8_t marker = std::uint8_t(bytes_[at]);
    unsigned type = marker >> 4;
    bool array_or_set = type == 0xA || type == 0xC, dict = type == 0xD;
    if (!array_or_set && !dict) return true;  // a value without references
    std::uint64_t count = marker & 0xF;
    std::uint64_t refs_at = at + 1;
    if (count == 0xF) {  // the count follows as an integer object of 1, 2, 4 or 8 bytes
      if (refs_at >= table_ || (std::uint8_t(bytes_[refs_at]) >> 4) != 0x1) return false;
      std::size_t width = std::size_t{1} << (std::uint8_t(bytes_[refs_at]) & 0xF);
      if (width > 8 || refs_at + 1 + width > table_) return false;
      count = read_be(bytes_, refs_at + 1, width);
      refs_at += 1 + width;
    }
    // A dictionary's keys come first, then its values: each one a node of its own.
    if (count > left_ || (dict && count * 2 > left_)) return false;
    std::uint64_t refs = dict ? count * 2 : count;
    if (refs * ref_width_ > table_ - refs_at) return false;
    for (std::uint64_t i = 0; i < refs; ++i) {
      std::uint64_t child = read_be(bytes_, refs_at + i * ref_width_, ref_width_);
      if (child >= objects_ || !visit(child, depth + 1)) return false;
    }
    return true;
  }
};

// Every "<" that opens an element, outside comments and character data, and how deep
// the elements nest (libplist's XML parser recurses once per level, as the binary one).
bool xml_fits(std::string_view text, const PlistBudget& budget) {
  std::size_t elements = 0;
  int depth = 0;  // the <plist> element is at 1, the top value at 2
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    std::string_view rest = text.substr(at);
    std::string_view close = rest.starts_with("<!--")        ? "-->"
                             : rest.starts_with("<![CDATA[") ? "]]>"
                                                             : "";
    if (!close.empty()) {
      at = text.find(close, at);
      if (at == std::string_view::npos) break;
      continue;
    }
    char next = rest.size() > 1 ? rest[1] : '\0';
    if (next == '/') {
      depth = depth > 0 ? depth - 1 : 0;
      continue;
    }
    if (next == '!' || next == '?') continue;
    if (++elements > budget.nodes) return false;
    std::size_t end = text.find('>', at);
    bool empty = end != std::string_view::npos && end > at && text[end - 1] == '/';
    if (!empty && ++depth > budget.depth + 2) return false;
  }
  return true;
}

}  // namespace

bool plist_fits_budget(std::string_view bytes, const PlistBudget& budget) {
  if (bytes.starts_with("bplist")) return BinaryWalk(bytes, budget).fits();
  return xml_fits(bytes, budget);
}

}  // namespace pt
