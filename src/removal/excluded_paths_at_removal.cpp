/*
 * Decides at removal time whether an item touches a path the user excluded, in either direction:
 * the item lies in an excluded path, or an excluded path lies in the item. Text comparison comes
 * first, on the path as given and its canonical form. Identity comparison follows and catches one
 * folder reached under two spellings. Every test cleans the raw entries through the same helper,
 * so they agree on which entries count.
 */
#include "removal/excluded_paths_at_removal.hpp"

#include <algorithm>

#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/canonical_path.hpp"
#include "util/fs/file_identity.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

std::vector<std::string> absolute_entries(const std::vector<std::string>& entries) {
  std::vector<std::string> out;
  for (const auto& raw : entries) {
    std::string entry = trim_white_space(raw);
    if (entry.empty()) continue;
    entry = expand_tilde(entry);
    // Entries still relative after tilde expansion are dropped, since there is no folder to
    // resolve them against.
    if (entry.empty() || entry[0] != '/') continue;
    out.push_back(std::move(entry));
  }
  return out;
}

// Identities of "/" and every folder down to the path itself (not following links;
// the path is canonical).
std::vector<FileIdentity> chain_identities(const std::string& canonical) {
  std::vector<FileIdentity> out;
  std::string prefix;
  auto add = [&](const std::string& p) {
    // Folders that cannot be read are left out of the chain. For "/a/b" it holds up to three
    // identities: "/", "/a" and "/a/b".
    if (auto f = lstat_facts(p)) out.push_back(f->id);
  };
  add("/");
  for (auto part : path_components(canonical)) {
    if (part == "/") continue;
    prefix += '/';
    prefix += part;
    add(prefix);
  }
  return out;
}

bool contains(const std::vector<FileIdentity>& ids, const FileIdentity& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

bool excluded_path_inside(const std::string& path, const std::string& canonical,
                          const std::vector<std::string>& entries) {
  for (const auto& entry : absolute_entries(entries)) {
    // Removing "/h/a" would take an excluded "/h/a/keep" with it, so the parent counts as excluded
    // too.
    if (path_strictly_under(entry, path)) return true;
    if (!canonical.empty() && path_strictly_under(entry, canonical)) return true;
  }
  return false;
}

bool excluded_by_identity(const std::string& canonical, const std::vector<std::string>& entries) {
  auto item = lstat_facts(canonical);
  if (!item) return false;
  auto item_chain = chain_identities(canonical);
  for (const auto& entry : absolute_entries(entries)) {
    // Follows links, unlike the read of the item, so an entry that is a link stands for the folder
    // it leads to.
    auto entry_facts = stat_facts(entry);
    // An entry that does not exist has no identity to compare; only the text tests can match it.
    if (!entry_facts) continue;
    if (contains(item_chain, entry_facts->id)) return true;  // the item is in the entry
    auto entry_canonical = resolve_canonical_path(entry);
    if (entry_canonical && contains(chain_identities(*entry_canonical), item->id))
      return true;  // the entry is in the item
  }
  return false;
}

bool excluded_at_removal(const std::string& path, const std::optional<std::string>& canonical,
                         const std::vector<std::string>& entries) {
  for (const auto& entry : absolute_entries(entries))
    if (path_equal_or_under(path, entry) || (canonical && path_equal_or_under(*canonical, entry)))
      return true;
  if (excluded_path_inside(path, canonical.value_or(std::string()), entries)) return true;
  // Without a canonical path the identity test is skipped and the text tests alone decide.
  return canonical && excluded_by_identity(*canonical, entries);
}

}  // namespace pt
