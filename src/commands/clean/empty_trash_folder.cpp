#include "commands/clean/empty_trash_folder.hpp"

#include <unistd.h>

#include <cerrno>
#include <optional>

#include "removal/permanent_remover.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// Only a regular file (not a link) of that name in the records folder. A record that
// is already gone is no failure; one that stays is, with the system's text.
Status remove_record(const TrashFolders& folders, const std::string& record) {
  if (!folders.info.valid() || record.empty()) return {};
  auto facts = entry_facts_at(folders.info.get(), record.c_str());
  if (!facts) return facts.error() == ENOENT ? Status{} : fail(os_error_text(facts.error()));
  if (!facts->is_regular()) return {};
  if (::unlinkat(folders.info.get(), record.c_str(), 0) != 0 && errno != ENOENT)
    return fail(os_error_text(errno));
  return {};
}

}  // namespace

Result<std::size_t> empty_trash_folder(const CheckedTarget& folder,
                                       const std::vector<NamedEntry>& planned, const Trash& trash) {
  auto folders = trash.open_trash_folders();
  if (!folders) return fail(folders.error());
  if (folders->files_facts.id != folder.identity) return fail("the Trash folder changed");
  std::optional<std::string> first_error;
  std::size_t removed_count = 0;
  for (const auto& entry : planned) {
    // Gone, or another object under the name: not what the plan saw.
    if (!still_entry(folders->files.get(), entry)) continue;
    // The object the plan saw, with something added, removed or written inside since:
    // what was not shown stays, and so does the entry.
    if (!same_content(folders->files.get(), entry)) {
      if (!first_error) first_error = kTrashEntryChanged + lossy_utf8(entry.name);
      continue;
    }
    auto removed =
        remove_entry_at(folders->files.get(), folders->files_facts, entry.name, entry.identity);
    if (removed) {
      ++removed_count;
      Status record = remove_record(*folders, trash.record_name_of(entry.name));
      if (!record && !first_error) first_error = record.error();
      continue;
    }
    // Changed in the meantime: left alone as above.
    if (removed.error().kind == RemovalError::Kind::TargetChanged &&
        !still_entry(folders->files.get(), entry))
      continue;
    if (!first_error) first_error = removed.error().text;
  }
  if (first_error) return fail(*first_error);
  return removed_count;
}

}  // namespace pt
