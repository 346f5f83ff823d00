/*
 * Parsing feeds nlohmann's SAX events to StrictBuilder, which keeps one frame per open container
 * and hands each finished value to the frame around it, until the outermost one becomes the
 * result. A refused event returns false, which stops the parse, and the error stored in the
 * builder goes to the caller. Writing runs through write_value, a recursive template that serves
 * both key orders and takes a negative indent to mean compact text. Floats are laid out by
 * write_float_digits, so pretty and compact text spell a number alike.
 */
#include "util/json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "util/text.hpp"

namespace pt {
namespace {

// SAX handler that builds an ordered tree, refuses duplicate member names and
// limits the nesting depth.
class StrictBuilder {
 public:
  explicit StrictBuilder(ParseOptions options) : options_(options) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return put(Json(v)); }
  bool string(std::string& v) { return put(Json(std::move(v))); }
  bool binary(Json::binary_t&) { return fail_with("binary values are not JSON"); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }

  bool key(std::string& k) {
    Frame& f = stack_.back();
    // Noted before the duplicate check and kept while deeper containers are open, so an error far
    // inside can still name its first-level member.
    if (stack_.size() == 1) current_top_key_ = k;
    if (!f.keys.insert(k).second) {
      if (stack_.size() == 1 && options_.allow_duplicate_top_keys) {
        // The later value wins and takes the later place: with the old member gone, put adds the
        // key at the end, so {"a":1,"b":2,"a":3} becomes {"b":2,"a":3}.
        f.value.erase(k);
      } else {
        return fail_with("duplicate field `" + k + "`");
      }
    }
    // Set only once the key is accepted: a duplicate refused at the first level finds pending_key
    // empty, so fail_with reports no top_key for it.
    f.pending_key = std::move(k);
    return true;
  }

  // The parser reports its own errors here. A member is named only while a container inside the
  // top one is open: {"a":[1,} gives the top_key "a", {"a":} gives an empty one.
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& ex) {
    if (error_.message.empty()) {
      error_.message = ex.what();
      (void)position;
      error_.top_key = stack_.size() > 1 ? current_top_key_ : std::string();
    }
    return false;
  }

  // done_ is set only when a value ends with no container open, so a half-built tree never comes
  // out. The tree is moved, so take it once.
  std::optional<Json> take() {
    return done_ ? std::optional<Json>(std::move(result_)) : std::nullopt;
  }
  JsonParseError error() const { return error_; }

 private:
  struct Frame {
    Json value;
    std::unordered_set<std::string> keys;
    std::string pending_key;
  };

  bool fail_with(std::string message) {
    error_.message = std::move(message);
    // With a single frame open, a non-empty pending_key means that member is still waiting for its
    // value, so the error belongs to it.
    error_.top_key = stack_.size() > 1 || (stack_.size() == 1 && !stack_.back().pending_key.empty())
                         ? current_top_key_
                         : std::string();
    return false;
  }

  // Hangs a finished value in the innermost open container: under the pending key of an object, at
  // the end of an array. With none open, the value is the whole document.
  bool put(Json v) {
    if (stack_.empty()) {
      result_ = std::move(v);
      done_ = true;
      return true;
    }
    Frame& f = stack_.back();
    if (f.value.is_object()) {
      f.value[f.pending_key] = std::move(v);
      f.pending_key.clear();
    } else {
      f.value.push_back(std::move(v));
    }
    return true;
  }

  bool open(Json container) {
    // The stack holds the containers already open, so with max_depth 2 the text [[1]] passes and
    // the third bracket of [[[1]]] is refused.
    if (stack_.size() >= options_.max_depth) return fail_with("nesting too deep");
    stack_.push_back(Frame{std::move(container), {}, {}});
    return true;
  }

  bool close() {
    // The value must leave its frame before the pop destroys it. put then sees the enclosing
    // frame, whose pending_key has waited since this container was opened.
    Json v = std::move(stack_.back().value);
    stack_.pop_back();
    return put(std::move(v));
  }

  ParseOptions options_;
  std::vector<Frame> stack_;
  std::string current_top_key_;
  Json result_;
  bool done_ = false;
  JsonParseError error_;
};

// `value` must be finite, since the text of an infinity or NaN has no exponent to split at; both
// callers test this first. `single` picks the shortest digits that identify the float: a third
// gives 0.33333334, not the longer digits of the same number as a double.
void write_float_digits(std::string& out, double value, bool single) {
  // Shortest round-trip digits, laid out without exponent for ordinary magnitudes.
  char buf[64];
  auto res = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value),
                                    std::chars_format::scientific)
                    : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  std::string sign;
  if (!sci.empty() && sci[0] == '-') {
    sign = "-";
    sci.erase(0, 1);
  }
  auto e = sci.find('e');
  std::string mant = sci.substr(0, e);
  int exp = std::atoi(sci.c_str() + e + 1);
  std::string digits;
  for (char c : mant)
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int n = static_cast<int>(digits.size());
  // kk is the place of the decimal point counted from the first digit. 1234.5 arrives as
  // 1.2345e+03, so digits is 12345 and kk is 4, which gives 1234.5.
  int kk = exp + 1;
  // Largest kk still written without an exponent: as a double, 1e15 has kk 16 and is written out
  // in full, while 1e16 has kk 17 and stays 1e16.
  int limit = single ? 13 : 16;
  out += sign;
  // Whole numbers are padded with zeros up to the point and keep a ".0", so they read back as
  // floats: 100 has the digit 1 and kk 3, giving 100.0.
  if (n <= kk && kk <= limit) {
    out += digits;
    out.append(static_cast<std::size_t>(kk - n), '0');
    out += ".0";
  } else if (0 < kk && kk <= limit) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (-5 < kk && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits.substr(0, 1);
    if (n > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
}

}  // namespace

std::expected<Json, JsonParseError> parse_json(std::string_view text, ParseOptions options) {
  // The JSON lexer takes a NUL byte for the end of the input, so "{...}\0garbage" would
  // read as valid; no valid JSON text holds one.
  if (auto nul = text.find('\0'); nul != std::string_view::npos)
    return std::unexpected(JsonParseError{"NUL byte at position " + std::to_string(nul), {}});
  StrictBuilder builder(options);
  // The last argument makes the parser refuse anything but white space after the value.
  bool ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true);
  if (ok) {
    if (auto v = builder.take()) return std::move(*v);
  }
  JsonParseError err = builder.error();
  if (err.message.empty()) err.message = "invalid JSON";
  return std::unexpected(err);
}

// Runs with the default options, so repeated keys are refused at every level; top_key is dropped
// from the error.
Result<Json> parse_json_text(std::string_view text) {
  auto parsed = parse_json(text);
  if (!parsed) return fail(parsed.error().message);
  return std::move(*parsed);
}

namespace {

// The escape of a byte that cannot stand in a JSON string as is; null when it can.
const char* short_escape(unsigned char c) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      return nullptr;
  }
}

void write_string(std::string& out, const std::string& raw) {
  // Invalid UTF-8 cannot travel in JSON: such bytes become U+FFFD.
  const std::string fixed = is_valid_utf8(raw) ? std::string() : lossy_utf8(raw);
  // An empty `fixed` means that raw was valid and is read in place without a copy.
  const std::string& s = fixed.empty() ? raw : fixed;
  out += '"';
  // Bytes that need no escape are copied in runs: most strings hold none that do.
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Where char is signed, the bytes of a multi-byte UTF-8 character would be negative and count
    // as control characters in the test below.
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // Flushes the plain bytes before the special one and starts the next run after it: for a"b
    // this writes a, then the escape, and the append after the loop writes b.
    out.append(s, run, i - run);
    run = i + 1;
    if (const char* escape = short_escape(c)) {
      out += escape;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    }
  }
  out.append(s, run, s.size() - run);
  out += '"';
}

template <class Int>
void write_integer(std::string& out, Int value) {
  // The longest 64-bit values take 20 characters, sign included. to_chars writes no NUL, so the
  // end pointer sets the length.
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  out.append(buf, end);
}

void newline_indent(std::string& out, int indent, int level) {
  out += '\n';
  out.append(static_cast<std::size_t>(indent * level), ' ');
}

// Both JSON flavours share one writer: nlohmann's own number output differs from the
// shortest forms the files and events use ("0.00001", "1e-6", "1e20").
template <class J>
void write_value(std::string& out, const J& v, int indent, int level) {
  switch (v.type()) {
    case J::value_t::null:
    case J::value_t::discarded:
    case J::value_t::binary:
      out += "null";
      return;
    case J::value_t::boolean:
      out += v.template get<bool>() ? "true" : "false";
      return;
    case J::value_t::number_integer:
      write_integer(out, v.template get<std::int64_t>());
      return;
    case J::value_t::number_unsigned:
      write_integer(out, v.template get<std::uint64_t>());
      return;
    case J::value_t::number_float: {
      double d = v.template get<double>();
      if (std::isfinite(d)) {
        write_float_digits(out, d, false);
      } else {
        out += "null";
      }
      return;
    }
    case J::value_t::string:
      write_string(out, v.template get_ref<const std::string&>());
      return;
    case J::value_t::array: {
      if (v.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const auto& e : v) {
        if (!first) out += ',';
        first = false;
        if (indent >= 0) newline_indent(out, indent, level + 1);
        write_value(out, e, indent, level + 1);
      }
      // The closing bracket stands at the container's own level, one less than its elements.
      if (indent >= 0) newline_indent(out, indent, level);
      out += ']';
      return;
    }
    case J::value_t::object: {
      if (v.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        if (indent >= 0) newline_indent(out, indent, level + 1);
        write_string(out, it.key());
        out += indent >= 0 ? ": " : ":";
        write_value(out, it.value(), indent, level + 1);
      }
      if (indent >= 0) newline_indent(out, indent, level);
      out += '}';
      return;
    }
  }
}

}  // namespace

std::string to_pretty(const Json& value) {
  std::string out;
  write_value(out, value, 2, 0);
  return out;
}

// `level` moves only the lines after the first; the first gets no indentation, since it follows
// whatever the caller has already written.
std::string to_pretty_at(const Json& value, int level) {
  std::string out;
  write_value(out, value, 2, level);
  return out;
}

std::string to_compact(const Json& value) {
  std::string out;
  write_value(out, value, -1, 0);
  return out;
}

// Only spaces and line feeds are dropped, the white space to_pretty writes; a tab or carriage
// return outside strings would stay.
std::string compact_from_pretty(std::string_view pretty) {
  std::string out;
  out.reserve(pretty.size());
  std::size_t i = 0;
  while (i < pretty.size()) {
    char c = pretty[i];
    if (c == ' ' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '"') {
      out += c;
      ++i;
      continue;
    }
    // A string is copied whole: up to its closing quote, escapes stepped over.
    std::size_t end = i + 1;
    while (end < pretty.size() && pretty[end] != '"') end += pretty[end] == '\\' ? 2 : 1;
    // A backslash as the last byte steps `end` past the text, and an unclosed string has no quote
    // to include; the clamp covers both.
    end = std::min(end + 1, pretty.size());
    out.append(pretty, i, end - i);
    i = end;
  }
  return out;
}

std::string to_compact(const SortedJson& value) {
  std::string out;
  write_value(out, value, -1, 0);
  return out;
}

// Going through text sorts nested objects too. By then write_value has replaced invalid UTF-8 and
// turned non-finite numbers into null, so the parser accepts the text.
SortedJson sorted(const Json& value) {
  // nlohmann::json stores objects in a std::map, which orders keys by bytes.
  return SortedJson::parse(to_compact(value));
}

Json progress_value(float value) {
  if (!std::isfinite(value)) return Json(nullptr);
  std::string text;
  // Widening the float directly would keep its binary value, and a third would later print as
  // 0.3333333432674408; going through its short text gives the double that prints 0.33333334.
  write_float_digits(text, value, true);
  // A double parsed from the shortest float text prints back as that same text.
  return Json(std::strtod(text.c_str(), nullptr));
}

}  // namespace pt
