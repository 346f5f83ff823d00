#pragma once
// Property lists (Info.plist, diskutil output): a plain value tree and the reader
// interface. The libplist implementation reads both the XML and the binary form.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pt {

// Larger files are treated as unreadable: a bundle can carry any file under the name
// Info.plist, and nothing legitimate comes near this size.
inline constexpr std::uint64_t kMaxPlistBytes = 4ull * 1024 * 1024;
// A list that builds out to more nodes is unreadable too (refused before it is built):
// the largest real Info.plists hold a few thousand, and a binary list can reach one
// object from many places, so its bytes alone do not bound its size.
inline constexpr std::size_t kMaxPlistNodes = 16384;

struct PlistValue {
  enum class Kind { Boolean, Integer, Real, String, Data, Date, Array, Dict, Other };

  Kind kind = Kind::Other;
  bool boolean = false;
  std::int64_t integer = 0;
  double real = 0.0;              // also the date, as seconds since 2001-01-01
  std::string bytes;              // a string's text or a data value's bytes
  std::vector<PlistValue> items;  // Array
  std::vector<std::pair<std::string, PlistValue>> entries;  // Dict, in stored order

  bool is_dict() const { return kind == Kind::Dict; }
  // The value of `key` in a dictionary (exact, case-sensitive match); null otherwise.
  const PlistValue* find(std::string_view key) const;
  // The text when this is a string value; null for every other kind.
  const std::string* text() const { return kind == Kind::String ? &bytes : nullptr; }
};

class PlistReader {
 public:
  virtual ~PlistReader() = default;
  // None when the bytes are neither an XML nor a binary property list, or build out
  // to more than kMaxPlistNodes nodes.
  virtual std::optional<PlistValue> parse(std::string_view bytes) const = 0;

  // Reads a whole file and parses it; none when it is not a regular file (a link, a
  // FIFO or a device there is never read), cannot be read, is larger than
  // kMaxPlistBytes, or does not parse.
  std::optional<PlistValue> read_file(const std::string& path) const;
};

}  // namespace pt
