#include "support/victim_ledger.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

namespace pt::test {
namespace {

namespace fs = std::filesystem;

// FNV-1a: enough to tell contents apart in a test.
std::uint64_t content_hash(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::uint64_t h = 1469598103934665603ull;
  char buf[4096];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      h ^= static_cast<unsigned char>(buf[i]);
      h *= 1099511628211ull;
    }
  }
  return h;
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
  v.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  v.hash = S_ISREG(st.st_mode) ? content_hash(path) : 0;
  return v;
}

VictimLedger::VictimLedger(std::string root) : root_(std::move(root)) {
  bool exists = false;
  entries_[root_] = look(root_, exists);
  each_below(root_, [&](const std::string& p) { entries_[p] = look(p, exists); });
}

VictimCounts VictimLedger::compare(const std::string& search) const {
  VictimCounts out;
  std::set<std::pair<dev_t, ino_t>> found;
  each_below(search, [&](const std::string& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0) found.emplace(st.st_dev, st.st_ino);
  });
  for (const auto& [path, before] : entries_) {
    bool exists = false;
    Victim now = look(path, exists);
    if (!exists) {
      ++(found.contains({before.dev, before.ino}) ? out.moved : out.lost);
    } else if (now.dev != before.dev || now.ino != before.ino || now.mode != before.mode ||
               now.size != before.size || now.hash != before.hash) {
      ++out.changed;
    }
  }
  each_below(root_, [&](const std::string& p) {
    if (!entries_.contains(p)) ++out.added;
  });
  return out;
}

}  // namespace pt::test
