/*
 * Records the entries at and below a root, then looks at the same paths again and sorts the
 * differences into lost, moved, changed and added. The constructor therefore has to run before the
 * operation under test and compare after it. Both use look, which does not follow links, so a link
 * put in a file's place shows as a link.
 */
#include "support/victim_ledger.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <utility>

namespace pt::test {
namespace {

namespace fs = std::filesystem;

// SHA-256 of a file's content, in hex.
std::string content_hash(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  char buf[4096];
  // The last short read makes the stream false but still delivers bytes, which gcount reveals:
  // 5000 bytes arrive as 4096 and then 904.
  while (in.read(buf, sizeof buf) || in.gcount() > 0)
    g_checksum_update(sum, reinterpret_cast<const guchar*>(buf), static_cast<gssize>(in.gcount()));
  std::string out = g_checksum_get_string(sum);
  g_checksum_free(sum);
  return out;
}

template <class F>
void each_below(const std::string& root, F&& f) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(
           root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    f(it->path().string());
}

}  // namespace

std::string to_string(const VictimCounts& c) {
  return "lost " + std::to_string(c.lost) + ", moved " + std::to_string(c.moved) + ", changed " +
         std::to_string(c.changed) + ", added " + std::to_string(c.added);
}

VictimLedger::Victim VictimLedger::look(const std::string& path, bool& exists) {
  struct stat st {};
  exists = ::lstat(path.c_str(), &st) == 0;
  Victim v;
  if (!exists) return v;
  v.dev = st.st_dev;
  v.ino = st.st_ino;
  v.mode = st.st_mode;
  // A folder's own size can shift as entries come and go, so it is recorded as 0 and cannot make
  // the folder count as changed.
  v.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  v.hash = S_ISREG(st.st_mode) ? content_hash(path) : std::string();
  return v;
}

VictimLedger::VictimLedger(std::string root) : root_(std::move(root)) {
  bool exists = false;
  entries_[root_] = look(root_, exists);
  each_below(root_, [&](const std::string& p) { entries_[p] = look(p, exists); });
}

VictimCounts VictimLedger::compare(const std::string& search) const {
  VictimCounts out;
  // A moved entry keeps its inode, kind, size and content; an inode alone may have
  // been reused by a new file after the victim was deleted.
  std::map<std::pair<dev_t, ino_t>, Victim> found;
  each_below(search, [&](const std::string& p) {
    bool exists = false;
    Victim v = look(p, exists);
    if (exists) found.emplace(std::make_pair(v.dev, v.ino), v);
  });
  auto same = [](const Victim& a, const Victim& b) {
    return a.mode == b.mode && a.size == b.size && a.hash == b.hash;
  };
  for (const auto& [path, before] : entries_) {
    bool exists = false;
    Victim now = look(path, exists);
    if (!exists) {
      auto at = found.find({before.dev, before.ino});
      // A file renamed into the searched folder counts as moved; if its content was also edited,
      // it counts as lost.
      ++(at != found.end() && same(at->second, before) ? out.moved : out.lost);
    } else if (now.dev != before.dev || now.ino != before.ino || !same(now, before)) {
      ++out.changed;
    }
  }
  // An entry renamed below the root counts as added for its new path, besides the count for its
  // old one.
  each_below(root_, [&](const std::string& p) {
    if (!entries_.contains(p)) ++out.added;
  });
  return out;
}

}  // namespace pt::test
