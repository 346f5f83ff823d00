// The URL parser: any text either parses into a normalised address or is refused with
// "invalid URL"; what it answers parses again to the same parts.
#include <string>

#include "fuzz_check.hpp"
#include "util/url_parse.hpp"

namespace {

bool has_upper_ascii(const std::string& s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

bool has_dot_segment(const std::string& path) {
  std::size_t start = 1;
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string seg = path.substr(start, i - start);
    for (char& c : seg) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (seg == "." || seg == ".." || seg == "%2e" || seg == ".%2e" || seg == "%2e." ||
        seg == "%2e%2e")
      return true;
    start = i + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using pt::fuzz::check;
  auto url = pt::parse_url(pt::fuzz::as_text(data, size));
  if (!url) {
    check(url.error() == "invalid URL", "refusals say \"invalid URL\"");
    return 0;
  }
  check(!url->scheme.empty() && !has_upper_ascii(url->scheme), "a lower-case scheme");
  if (!url->special || url->scheme == "file") return 0;

  check(!url->host.empty() && !has_upper_ascii(url->host), "a lower-case host");
  check(!url->path.empty() && url->path[0] == '/', "the path starts with /");
  check(!has_dot_segment(url->path), "no dot segments are left in the path");
  check(url->path.find_first_of("?#\\") == std::string::npos, "no query, fragment or \\");
  if (url->port) {
    check(*url->port >= 0 && *url->port <= 65535, "a port in range");
    check(url->port != pt::default_port(url->scheme), "a default port is dropped");
  }

  // The parts written out again read the same (a final "?" keeps trailing controls
  // in the path from being trimmed as surrounding blanks).
  std::string again = url->scheme + "://" + url->host +
                      (url->port ? ":" + std::to_string(*url->port) : "") + url->path + "?";
  auto reparsed = pt::parse_url(again);
  check(reparsed.has_value(), "the written-out address parses");
  check(reparsed->host == url->host, "the host reads the same");
  check(reparsed->port == url->port, "the port reads the same");
  check(reparsed->path == url->path, "the path reads the same");
  check(reparsed->host_is_ascii == url->host_is_ascii, "the host's kind reads the same");
  return 0;
}
