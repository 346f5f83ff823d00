#pragma once
// A small, fail-closed subset of the WHATWG URL parser: enough to know the scheme, host,
// port and path of an http(s) address as a browser would read them (hosts lower-cased,
// short IPv4 forms expanded, default ports dropped, dot segments resolved). Anything
// outside the subset (non-ASCII hosts, IPv6 literals) is reported, never guessed.
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace pt {

struct ParsedUrl {
  std::string scheme;         // lower-case
  std::string host;           // lower-case; IPv4 in dotted form; "[...]" for IPv6
  std::optional<int> port;    // absent when not given or equal to the scheme's default
  std::string path;           // for special schemes always starts with "/"
  bool special = false;       // http, https, ws, wss, ftp, file
  bool host_is_ascii = true;  // false: the host needs IDNA, which this subset does not do
};

// Error text "invalid URL" when the text does not parse as an absolute URL.
Result<ParsedUrl> parse_url(std::string_view text);
// The scheme's default port (80 for http), or nullopt.
std::optional<int> default_port(std::string_view scheme);

}  // namespace pt
