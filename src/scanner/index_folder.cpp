/*
 * Does the worker's share of the parallel index walk. perform_index_folder passes sizing jobs to
 * size_developer_subtree and lists the other folders, turning each entry into a digest that may
 * carry a child job. Children are only created here, not queued. Names go into one string per
 * folder, and entry_path later rebuilds a path from a digest's offset and length.
 */
#include "scanner/index_folder.hpp"

#include <dirent.h>

#include "scanner/days_since.hpp"
#include "scanner/developer_folder_sizing.hpp"
#include "scanner/scan_name_tests.hpp"
#include "scanner/walk_position.hpp"
#include "util/app_paths.hpp"

namespace pt {

// The order of the tests matters: a developer folder whose name counts as hidden is skipped, not
// measured, unless hidden entries are included.
DirPlan index_dir_plan(const IndexRules& rules, const std::string& path, std::string_view name,
                       bool is_root) {
  if (is_path_excluded(rules.excluded_paths, path)) return {DirPlanKind::kSkip, 0};
  if (!rules.include_hidden && (is_root ? is_hidden_name(path) : is_hidden_child_name(name)))
    return {DirPlanKind::kSkip, 0};
  if (is_dev_dir_name(name)) return {DirPlanKind::kMeasure, kIndexDevDirCap};
  return {};
}

IndexFolderPtr make_list_folder(std::string key, std::string path, const WalkFacts* expect) {
  auto f = std::make_shared<IndexFolder>();
  f->job = IndexFolder::Job::kList;
  f->key = std::move(key);
  f->path = std::move(path);
  f->is_root = expect == nullptr;
  // The facts are copied because the caller's own, a local in digest_listed_entry, are gone by the
  // time a worker opens the folder.
  if (expect) {
    f->has_expect = true;
    f->expect = *expect;
  }
  return f;
}

IndexFolderPtr make_measure_folder(std::string key, std::string path, std::uint64_t cap) {
  auto f = std::make_shared<IndexFolder>();
  f->job = IndexFolder::Job::kMeasure;
  f->key = std::move(key);
  f->path = std::move(path);
  f->cap = cap;
  return f;
}

std::string IndexFolder::entry_path(const IndexEntryDigest& d) const {
  return walk_child_path(path, std::string_view(names).substr(d.name_at, d.name_size));
}

namespace {

// The same tests, in the same order, as the sequential index's visit of an entry below
// a root, with the walk's plan for a listed folder folded in. An entry left out by name
// or path never has its facts read. `path` is the worker's own buffer.
IndexEntryDigest digest_listed_entry(const IndexRules& rules, const IndexFolder& folder,
                                     std::uint32_t index, const ListedName& listed,
                                     std::string& path) {
  using Fate = IndexEntryDigest::Fate;
  IndexEntryDigest d;
  walk_child_path_into(path, folder.path, listed.name());
  if (is_path_excluded(rules.excluded_paths, path)) {
    d.fate = Fate::kExcluded;
    return d;
  }
  if (!rules.include_hidden && is_hidden_child_name(listed.name())) {
    d.fate = Fate::kHidden;
    return d;
  }
  const WalkFacts f = listed.facts();
  // The listing's type wins over the facts when it is known. An entry that is a directory only by
  // its facts gets no child job, so the walk does not enter it.
  const bool listed_dir = listed.d_type() != DT_UNKNOWN ? listed.d_type() == DT_DIR : f.is_dir();
  const bool dev_name = is_dev_dir_name(listed.name());
  if (!f.ok()) {
    d.fate = Fate::kUnreadable;
    d.permission_error = is_permission_error(f.error);
    // A folder whose facts cannot be read is still entered, so its listing error is
    // reported where it happens.
    if (listed_dir) d.child = make_list_folder(child_walk_position(folder.key, index), path, &f);
    return d;
  }
  ScanIndexEntry& e = d.entry;
  e.is_file = f.is_file();
  e.is_dir = f.is_dir();
  e.days_ago = days_since_modified(f);
  if (e.is_dir && dev_name) {
    d.dev_dir = true;
    if (listed_dir) {
      d.child = make_measure_folder(child_walk_position(folder.key, index), path, kIndexDevDirCap);
    } else {
      // With no child job to measure it, this folder is sized at once on the current worker.
      e.size = path_size(path, kIndexDevDirCap);
    }
  } else {
    // A developer name reaches this branch only when the facts do not say directory, and it then
    // gets no child job.
    if (e.is_file) e.size = f.size;
    if (listed_dir && !dev_name)
      d.child = make_list_folder(child_walk_position(folder.key, index), path, &f);
  }
  return d;
}

}  // namespace

void perform_index_folder(IndexFolder& folder, const IndexRules& rules, SizingShare& share,
                          IndexScratch& scratch) {
  if (folder.job != IndexFolder::Job::kList) {
    size_developer_subtree(folder, share);
    return;
  }
  scratch.digests.clear();
  scratch.names.clear();
  std::uint32_t j = 0;
  DirReadErrors errors = read_directory(
      folder.path, folder.is_root, folder.has_expect ? &folder.expect : nullptr,
      [&](const ListedName& listed) {
        // j also advances for excluded and hidden entries, so a child's walk position follows its
        // place in the listing: a folder listed after one excluded entry gets index 1.
        IndexEntryDigest d = digest_listed_entry(rules, folder, j++, listed, scratch.path);
        if (d.fate != IndexEntryDigest::Fate::kExcluded &&
            d.fate != IndexEntryDigest::Fate::kHidden) {
          // The offset is taken before the name is appended: "src" then "lib" are kept as
          // "srclib", with "lib" at 3, length 3. Excluded and hidden entries keep their digest but
          // have no name stored.
          d.name_at = static_cast<std::uint32_t>(scratch.names.size());
          d.name_size = static_cast<std::uint32_t>(listed.name().size());
          scratch.names.append(listed.name());
        }
        scratch.digests.push_back(std::move(d));
      });
  folder.open_error = errors.open_error;
  folder.read_error = errors.read_error;
  // Digests are moved out while the names are copied, so both scratch buffers keep their capacity
  // for the next folder.
  folder.entries.assign(std::make_move_iterator(scratch.digests.begin()),
                        std::make_move_iterator(scratch.digests.end()));
  folder.names = scratch.names;
  scratch.digests.clear();
}

}  // namespace pt
