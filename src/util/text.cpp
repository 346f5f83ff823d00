/*
 * Decodes, checks and reshapes UTF-8 text, and formats system error numbers. next_code_point is
 * the base of the Unicode functions: they start at position 0 and call it until the text ends,
 * relying on it to advance by at least one byte even on bad input. The line, word and ASCII
 * functions look at single bytes instead, which works because bytes of multi-byte characters are
 * all 0x80 or above.
 */
#include "util/text.hpp"

#include <glib.h>

#include <cstring>

namespace pt {

// `pos` must be below the size of `s`, since the first byte is read without a test.
char32_t next_code_point(std::string_view s, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = byte(pos);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  // The high bits of the first byte give the length; 0 marks a stray continuation byte or an
  // impossible lead byte.
  int len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || pos + len > s.size()) {
    // Only one byte is skipped on an error, so decoding resumes at the very next byte: a text
    // ending in E2 82 gives two U+FFFD.
    ++pos;
    return 0xFFFD;
  }
  // The mask keeps the payload bits of the lead byte. For C3 A9 it leaves 3, and the loop makes (3
  // << 6) | 0x29 = 0xE9.
  char32_t cp = c & (0x7F >> len);
  for (int i = 1; i < len; ++i) {
    unsigned char cc = byte(pos + i);
    if ((cc & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  // A value that would fit a shorter form is refused, such as C0 AF for "/" (0x2F), as are
  // surrogates and values past U+10FFFF.
  bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += len;
  return cp;
}

namespace {
// Expects a valid scalar value, which next_code_point guarantees; there is no check here.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
}  // namespace

bool is_valid_utf8(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    // ASCII, most of any text, is valid as it stands.
    if (static_cast<unsigned char>(s[pos]) < 0x80) {
      ++pos;
      continue;
    }
    std::size_t start = pos;
    char32_t cp = next_code_point(s, pos);
    // U+FFFD may also stand in the text itself. Then three bytes were consumed, while a decoding
    // error consumes one.
    if (cp == 0xFFFD && !(pos - start == 3 && s.substr(start, 3) == "\xEF\xBF\xBD")) return false;
  }
  return true;
}

std::string lossy_utf8(std::string_view s) {
  std::string out;
  // Only a starting size: one invalid byte grows to the three bytes of U+FFFD.
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) append_utf8(out, next_code_point(s, pos));
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Remembers where the first non-blank code point starts and where the last one ends. Invalid bytes
// count as non-blank and are copied unchanged.
std::string trim_white_space(std::string_view s) {
  std::size_t pos = 0, first = std::string_view::npos, end = 0;
  while (pos < s.size()) {
    std::size_t start = pos;
    char32_t cp = next_code_point(s, pos);
    if (!is_white_space(cp)) {
      if (first == std::string_view::npos) first = start;
      end = pos;
    }
  }
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, end - first));
}

std::string collapse_white_space(std::string_view s) {
  std::string out;
  bool pending_blank = false;
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t start = pos;
    char32_t cp = next_code_point(s, pos);
    if (is_white_space(cp)) {
      // A blank is only noted here and written before the next visible code point, so leading and
      // trailing runs vanish: "  a \t b " becomes "a b".
      pending_blank = !out.empty();
      continue;
    }
    if (pending_blank) out += ' ';
    pending_blank = false;
    out.append(s.substr(start, pos - start));
  }
  return out;
}

std::string unicode_lower(std::string_view text) {
  // g_utf8_strdown requires valid UTF-8, so invalid bytes are replaced first. It returns a new
  // string that must be released with g_free.
  std::string valid = lossy_utf8(text);
  gchar* lowered = g_utf8_strdown(valid.c_str(), static_cast<gssize>(valid.size()));
  std::string out(lowered);
  g_free(lowered);
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Each invalid byte counts as one, as next_code_point steps over it alone.
std::size_t code_point_count(std::string_view text) {
  std::size_t n = 0, pos = 0;
  while (pos < text.size()) {
    next_code_point(text, pos);
    ++n;
  }
  return n;
}

std::string os_error_text(int error_number) {
  char buf[256];
  // This form of strerror_r returns the text and may leave `buf` unused, so the returned pointer
  // is the one to read.
  const char* msg = strerror_r(error_number, buf, sizeof buf);
  return std::string(msg) + " (os error " + std::to_string(error_number) + ")";
}

namespace {

bool is_ascii_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

// The pieces are views into `text` and must not outlive its storage. "a\n\nb" gives "a", "" and
// "b"; an empty text gives no lines.
std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto nl = text.find('\n');
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

std::vector<std::string_view> text_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_ascii_white_space(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !is_ascii_white_space(text[i])) ++i;
    // Trailing white space leaves an empty piece at the end, which is not a word.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// The cut falls between code points, and a `count` beyond the text returns all of it.
std::string first_code_points(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) next_code_point(text, pos);
  return std::string(text.substr(0, pos));
}

}  // namespace pt
