/*
 * Turns a page path and two request headers into a complete answer without touching a socket. The
 * path is first resolved to an embedded file or the fallback page, then a compressed form may
 * replace the bytes, and only then is the validator taken, since it belongs to the form actually
 * sent. A matching If-None-Match finally empties the body and leaves the headers in place.
 */
#include "shell/page_file_answer.hpp"

#include <map>
#include <mutex>

#include "shell/fallback_page.hpp"
#include "shell/mime_types.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// Must list each suffix that answer_page_file tries, or that stored form could be fetched by its
// own name.
constexpr std::string_view kStoredSuffixes[] = {".br", ".gz"};

bool ends_with_stored_suffix(std::string_view path) {
  for (auto s : kStoredSuffixes)
    if (path.ends_with(s)) return true;
  return false;
}

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// "q=0", "q=0.0", "q=0.000" refuse; anything else (or no q) accepts.
bool zero_quality(std::string_view params) {
  std::size_t q = params.find("q=");
  if (q == std::string_view::npos) return false;
  std::string_view v = trim_blanks(params.substr(q + 2));
  if (v.empty() || v.front() != '0') return false;
  v.remove_prefix(1);
  if (v.empty()) return true;
  if (v.front() != '.') return false;
  v.remove_prefix(1);
  for (char c : v) {
    if (c == ' ' || c == ';') break;
    if (c != '0') return false;
  }
  return true;
}

// The embedded files never change while the program runs, so the validator only
// needs to tell builds apart.
std::string quoted_hash(std::string_view bytes, std::string_view coding) {
  // The coding is part of the tag, as in "hash-br", so the forms of one file never share a
  // validator.
  std::string tag = "\"" + hex16(fnv1a_64(bytes));
  if (!coding.empty()) tag += "-" + std::string(coding);
  return tag + "\"";
}

// Hashing the large script on every request would cost what compressing it did; the
// validators are worked out once per stored form.
std::string etag_of(std::string_view bytes, std::string_view coding) {
  static std::mutex mutex;
  // The key is the address of the bytes, not their content, so the bytes must stay in place and
  // unchanged while the program runs.
  static std::map<const char*, std::string> known;
  std::lock_guard lock(mutex);
  auto [it, inserted] = known.try_emplace(bytes.data());
  // Hashed under the lock, so a second request for the same form waits for the first result
  // instead of hashing again.
  if (inserted) it->second = quoted_hash(bytes, coding);
  return it->second;
}

bool matches_etag(std::string_view if_none_match, const std::string& etag) {
  while (!if_none_match.empty()) {
    std::size_t comma = if_none_match.find(',');
    std::string_view tag = trim_blanks(if_none_match.substr(0, comma));
    // Weak tags compare like strong ones: with the list "a", W/"b" the second pass strips W/ and
    // matches "b".
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    if (tag == "*" || tag == etag) return true;
    if (comma == std::string_view::npos) break;
    if_none_match.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

// An entry that names the coding outweighs "*", wherever it stands. With "gzip;q=0, *" gzip is
// refused and br is accepted; an empty header accepts nothing.
bool accepts_coding(std::string_view accept_encoding, std::string_view coding) {
  bool any = false;
  bool named = false;
  bool named_ok = false;
  while (!accept_encoding.empty()) {
    std::size_t comma = accept_encoding.find(',');
    std::string_view entry = accept_encoding.substr(0, comma);
    std::size_t semi = entry.find(';');
    std::string_view name = trim_blanks(entry.substr(0, semi));
    std::string_view params = semi == std::string_view::npos ? "" : entry.substr(semi + 1);
    if (ascii_lower(name) == coding) {
      named = true;
      named_ok = !zero_quality(params);
    } else if (name == "*") {
      any = !zero_quality(params);
    }
    if (comma == std::string_view::npos) break;
    accept_encoding.remove_prefix(comma + 1);
  }
  return named ? named_ok : any;
}

PageFileAnswer answer_page_file(const std::vector<EmbeddedFile>& files, std::string path,
                                std::string_view accept_encoding, std::string_view if_none_match) {
  PageFileAnswer answer;
  if (path.empty()) path = "index.html";
  std::optional<std::string_view> bytes;
  // Skipped names leave bytes unset and so end as 404, like a file that does not exist.
  if (!path.starts_with("api/") && !ends_with_stored_suffix(path))
    bytes = find_embedded(files, path);
  if (!bytes && path == "index.html") bytes = fallback_index_html();
  if (!bytes) {
    answer.status = 404;
    return answer;
  }
  answer.content_type = std::string(mime_type_for(path));
  answer.bytes = *bytes;
  struct Stored {
    std::string_view suffix, coding;
  };
  // br is tried before gzip and the first accepted form wins, whatever order or preference the
  // client gave.
  for (Stored s : {Stored{".br", "br"}, Stored{".gz", "gzip"}}) {
    auto stored = find_embedded(files, path + std::string(s.suffix));
    if (!stored) continue;
    // Set even when the client accepts no compressed form, because the plain answer too depends on
    // Accept-Encoding and a cache has to know that.
    answer.vary_encoding = true;
    if (!answer.content_encoding.empty() || !accepts_coding(accept_encoding, s.coding)) continue;
    answer.bytes = *stored;
    answer.content_encoding = std::string(s.coding);
  }
  answer.etag = etag_of(answer.bytes, answer.content_encoding);
  // Names under assets/ carry a hash of their content, so a name never changes meaning.
  answer.cache_control = path.starts_with("assets/") ? "max-age=31536000, immutable" : "no-cache";
  if (!if_none_match.empty() && matches_etag(if_none_match, answer.etag)) {
    answer.status = 304;
    answer.bytes = {};
  }
  return answer;
}

}  // namespace pt
