/*
 * Parses property-list bytes with libplist and copies the tree into a PlistValue. The raw bytes
 * are checked against the size, node and depth limits first, then libplist builds its tree and
 * convert walks it recursively. That tree is freed when parse returns, so the result must own all
 * its data.
 */
#include "platform/libplist_reader.hpp"

#include <plist/plist.h>

#include <cstdlib>

#include "platform/plist_expansion.hpp"

namespace pt {
namespace {

// Deeper trees are refused rather than parsed or converted, so a hostile file cannot
// exhaust the stack of the thread that reads it.
constexpr int kMaxDepth = 256;

struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

// False means the tree goes past kMaxDepth: with the root at 0, depth 256 passes and 257 fails.
// out may then be half filled and must be dropped, as parse does.
bool convert(plist_t node, int depth, PlistValue& out) {
  if (depth > kMaxDepth) return false;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t v = 0;
      plist_get_bool_val(node, &v);
      out.kind = PlistValue::Kind::Boolean;
      out.boolean = v != 0;
      return true;
    }
    case PLIST_UINT: {
      std::uint64_t v = 0;
      plist_get_uint_val(node, &v);
      out.kind = PlistValue::Kind::Integer;
      // libplist keeps negative integers in two's complement.
      out.integer = static_cast<std::int64_t>(v);
      return true;
    }
    case PLIST_REAL: {
      out.kind = PlistValue::Kind::Real;
      plist_get_real_val(node, &out.real);
      return true;
    }
    case PLIST_STRING: {
      std::uint64_t len = 0;
      const char* p = plist_get_string_ptr(node, &len);
      out.kind = PlistValue::Kind::String;
      if (p) out.bytes.assign(p, static_cast<std::size_t>(len));
      return true;
    }
    case PLIST_DATA: {
      std::uint64_t len = 0;
      const char* p = plist_get_data_ptr(node, &len);
      out.kind = PlistValue::Kind::Data;
      // p points into the node, so the bytes are copied, by length because data may contain zeros.
      if (p) out.bytes.assign(p, static_cast<std::size_t>(len));
      return true;
    }
    case PLIST_DATE: {
      std::int32_t sec = 0;
      std::int32_t usec = 0;
      plist_get_date_val(node, &sec, &usec);
      out.kind = PlistValue::Kind::Date;
      // 10 seconds and 500000 microseconds give 10.5.
      out.real = static_cast<double>(sec) + static_cast<double>(usec) / 1e6;
      return true;
    }
    case PLIST_ARRAY: {
      out.kind = PlistValue::Kind::Array;
      std::uint32_t n = plist_array_get_size(node);
      // Sized once up front, so each child is converted in place.
      out.items.resize(n);
      for (std::uint32_t i = 0; i < n; ++i)
        if (!convert(plist_array_get_item(node, i), depth + 1, out.items[i])) return false;
      return true;
    }
    case PLIST_DICT: {
      out.kind = PlistValue::Kind::Dict;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      if (!it) return true;
      bool ok = true;
      while (ok) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, it, &key, &value);
        // A null value marks the end of the dictionary.
        if (!value) {
          std::free(key);
          break;
        }
        out.entries.emplace_back(key ? key : "", PlistValue{});
        std::free(key);
        // A failure ends the loop through ok instead of returning here, so the iterator is still
        // freed below.
        ok = convert(value, depth + 1, out.entries.back().second);
      }
      std::free(it);
      return ok;
    }
    default:
      out.kind = PlistValue::Kind::Other;
      return true;
  }
}

}  // namespace

std::optional<PlistValue> LibplistReader::parse(std::string_view bytes) const {
  // The depth test in convert would come too late to protect libplist's own parsing, so the budget
  // is checked on the raw bytes.
  if (bytes.empty() || bytes.size() > kMaxPlistBytes ||
      !plist_fits_budget(bytes, {kMaxPlistNodes, kMaxDepth}))
    return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
  if (!root) return std::nullopt;
  // Takes ownership before convert runs, so the tree is freed on failure too.
  PlistHandle owner(root);
  PlistValue value;
  if (!convert(root, 0, value)) return std::nullopt;
  return value;
}

std::shared_ptr<PlistReader> make_plist_reader() {
  return std::make_shared<LibplistReader>();
}

}  // namespace pt
