/*
 * Reads an absolute URL from left to right. The scheme decides whether anything after it is split
 * at all; for the schemes with a host, the authority ends at the first slash, backslash, "?" or
 * "#", and host, port and path are cut from the pieces. The host is percent-decoded before it is
 * checked, lower-cased and tested for IPv4, so an escaped form meets the same tests as a plain
 * one. User info, query and fragment are dropped for these URLs.
 */
#include "util/url_parse.hpp"

#include <cstdint>
#include <vector>

#include "util/text.hpp"

namespace pt {
namespace {

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Callers check is_hex first. Lower-casing lets one subtraction serve both cases: "F" becomes "f",
// 5 past "a", which gives 15.
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  return (ascii_lower(std::string(1, c))[0] - 'a') + 10;
}

bool is_special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

std::string percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A cut-off "%4" or a non-hex "%zz" stays as written. There is one pass only: "%2541" becomes
    // "%41", not "A", and the percent sign left over makes parse_url refuse the host.
    if (s[i] == '%' && i + 2 < s.size() && is_hex(s[i + 1]) && is_hex(s[i + 2])) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Sees the decoded host, so "%2F" is refused just like a bare slash.
bool forbidden_domain_char(unsigned char c) {
  if (c <= 0x20 || c == 0x7f) return true;
  switch (c) {
    case '#':
    case '%':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// One IPv4 part: decimal, 0x-hex or 0-octal. nullopt when it is not a number.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  // A bare "0x" counts as zero. An empty part would too, so parse_ipv4 refuses empty parts before
  // it calls this. A lone "0" stays decimal, as the octal case needs two characters.
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : part) {
    int d;
    if (radix == 16 && is_hex(c))
      d = hex_value(c);
    else if (is_digit(c) && c - '0' < radix)
      d = c - '0';
    else
      return std::nullopt;
    value = value * radix + static_cast<std::uint64_t>(d);
    // Keeps the multiplication within 64 bits however many digits follow. The value returned is
    // past every limit in parse_ipv4, so the address is refused there.
    if (value > 0xffffffffull * 256) return value;  // already too large; stop growing
  }
  return value;
}

// The host's dot-separated parts; one empty part after a final dot is dropped.
std::vector<std::string_view> host_labels(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      parts.push_back(host.substr(start, i - start));
      start = i + 1;
    }
  }
  // The size check leaves at least one part, even for "." or an empty host, so callers may use
  // back() without a test.
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  return parts;
}

// Only the last label decides whether the host has to be an IPv4 address. An all-digit label
// counts even when it is no valid number: "a.08" goes to parse_ipv4 and fails there instead of
// passing as a name.
bool ends_in_number(std::string_view host) {
  std::vector<std::string_view> parts = host_labels(host);
  std::string_view last = parts.back();
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_digit(c);
    if (all_digits) return true;
  }
  return ipv4_number(last).has_value() && last.size() >= 2 && last[0] == '0' &&
         (last[1] == 'x' || last[1] == 'X');
}

Result<std::string> parse_ipv4(std::string_view host) {
  std::vector<std::string_view> parts = host_labels(host);
  if (parts.size() > 4) return fail("invalid URL");
  std::vector<std::uint64_t> numbers;
  for (auto p : parts) {
    if (p.empty()) return fail("invalid URL");
    auto n = ipv4_number(p);
    if (!n) return fail("invalid URL");
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return fail("invalid URL");
  // The last number fills all the bytes the earlier ones leave. For "127.1" there are two numbers,
  // so the limit is 2^24, and 127 shifted by 24 plus 1 gives 127.0.0.1. With four numbers the
  // limit is 256.
  std::uint64_t limit = 1ull << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return fail("invalid URL");
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string((address >> 24) & 255) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// The path is never percent-decoded, so encoded dots have to be recognised here and in
// is_double_dot; "/a/%2E%2e/b" would otherwise keep its step to the parent.
bool is_single_dot(std::string_view s) {
  return s == "." || ascii_lower(std::string(s)) == "%2e";
}
bool is_double_dot(std::string_view s) {
  std::string l = ascii_lower(std::string(s));
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// Resolves "." and ".." segments; the result starts with "/".
std::string normalise_path(std::string_view raw) {
  // Used as a stack: ".." removes the segment before it and does nothing at the root, so "/../a"
  // gives "/a".
  std::vector<std::string> out;
  std::size_t i = raw.empty() ? 0 : 1;  // raw starts with "/" when not empty
  std::size_t start = i;
  bool trailing = raw.empty();
  // Runs one step past the end so that the last segment is handled too; for "/a/" that is an empty
  // one, which keeps the final slash.
  for (; i <= raw.size(); ++i) {
    if (i < raw.size() && raw[i] != '/') continue;
    std::string_view seg = raw.substr(start, i - start);
    bool last = i == raw.size();
    if (is_double_dot(seg)) {
      if (!out.empty()) out.pop_back();
      // A dot segment at the end still names a directory, so an empty segment is added for the
      // slash: "/a/b/.." becomes "/a/".
      if (last) out.emplace_back();
    } else if (is_single_dot(seg)) {
      if (last) out.emplace_back();
    } else {
      out.emplace_back(seg);
    }
    start = i + 1;
  }
  if (trailing) return "/";
  std::string path;
  for (const auto& s : out) path += "/" + s;
  return path.empty() ? "/" : path;
}

}  // namespace

std::optional<int> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

Result<ParsedUrl> parse_url(std::string_view text) {
  // Leading and trailing C0 controls and spaces go; tabs and line breaks anywhere go.
  std::string input;
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') input += c;
  // Trimming comes after the tabs and line breaks are gone, so spaces behind a leading tab are
  // removed as well.
  std::size_t b = 0, e = input.size();
  while (b < e && static_cast<unsigned char>(input[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(input[e - 1]) <= 0x20) --e;
  std::string_view s = std::string_view(input).substr(b, e - b);

  ParsedUrl url;
  std::size_t i = 0;
  if (s.empty() || !is_alpha(s[0])) return fail("invalid URL");
  // Whatever stands before the first colon is taken as the scheme: "example.com:80" parses with
  // the scheme "example.com" and the path "80".
  while (i < s.size() &&
         (is_alpha(s[i]) || is_digit(s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.'))
    ++i;
  if (i == s.size() || s[i] != ':') return fail("invalid URL");
  url.scheme = ascii_lower(std::string(s.substr(0, i)));
  url.special = is_special(url.scheme);
  std::string_view rest = s.substr(i + 1);
  if (!url.special) {
    // Opaque or hierarchical non-special URLs parse; nothing here needs their parts.
    url.path = std::string(rest);
    return url;
  }
  // The host stays empty and the text after the colon is kept as written, with no dot segments
  // resolved.
  if (url.scheme == "file") {
    url.path = std::string(rest);
    return url;
  }
  std::size_t p = 0;
  while (p < rest.size() && (rest[p] == '/' || rest[p] == '\\')) ++p;
  std::size_t auth_end = p;
  while (auth_end < rest.size() && rest[auth_end] != '/' && rest[auth_end] != '\\' &&
         rest[auth_end] != '?' && rest[auth_end] != '#')
    ++auth_end;
  std::string_view authority = rest.substr(p, auth_end - p);
  // Must come before the port is split off, as user info may hold a colon. The last "@" counts, so
  // "a@b@host" gives "host".
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

  std::string_view host_text, port_text;
  bool has_port = false;
  // Handled apart because the address itself contains colons. Only its characters are checked, not
  // its structure.
  if (!authority.empty() && authority[0] == '[') {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return fail("invalid URL");
    std::string_view inner = authority.substr(1, close - 1);
    if (inner.empty()) return fail("invalid URL");
    for (char c : inner)
      if (!is_hex(c) && c != ':' && c != '.') return fail("invalid URL");
    host_text = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return fail("invalid URL");
      has_port = true;
      port_text = after.substr(1);
    }
  } else {
    auto colon = authority.find(':');
    host_text = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
      has_port = true;
      port_text = authority.substr(colon + 1);
    }
  }
  // A colon with nothing after it is accepted as no port.
  if (has_port && !port_text.empty()) {
    long value = 0;
    for (char c : port_text) {
      if (!is_digit(c)) return fail("invalid URL");
      value = value * 10 + (c - '0');
      // Checked after each digit, so a long run of digits cannot overflow.
      if (value > 65535) return fail("invalid URL");
    }
    // Compared as a number, so "https" with ":0443" also leaves the port unset, while ":8443" is
    // kept.
    if (default_port(url.scheme) != static_cast<int>(value)) url.port = static_cast<int>(value);
  }
  if (host_text.empty()) return fail("invalid URL");
  if (host_text[0] == '[') {
    url.host = ascii_lower(std::string(host_text));
  } else {
    std::string host = percent_decode(host_text);
    // Checked after decoding, since escapes can produce arbitrary bytes.
    if (!is_valid_utf8(host)) return fail("invalid URL");
    for (unsigned char c : host) {
      if (c >= 0x80)
        url.host_is_ascii = false;
      else if (forbidden_domain_char(c))
        return fail("invalid URL");
    }
    host = ascii_lower(host);
    // A non-ASCII host skips the IPv4 test and is returned unmapped, so callers need to look at
    // host_is_ascii before they use it.
    if (url.host_is_ascii && ends_in_number(host)) {
      auto v4 = parse_ipv4(host);
      if (!v4) return fail(v4.error());
      host = *v4;
    }
    url.host = host;
  }

  std::string_view tail = rest.substr(auth_end);
  std::size_t path_end = 0;
  while (path_end < tail.size() && tail[path_end] != '?' && tail[path_end] != '#') ++path_end;
  // Empty or starting with a slash once backslashes are turned, as normalise_path requires.
  // Turning them first also lets "\..\" resolve.
  std::string raw_path(tail.substr(0, path_end));
  for (char& c : raw_path)
    if (c == '\\') c = '/';
  url.path = normalise_path(raw_path);
  return url;
}

}  // namespace pt
