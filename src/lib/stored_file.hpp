#pragma once
// A file the program keeps and rewrites whole (clean history, AI feedback, prefs), read
// as one of three states: nothing by its name, read and parsed, or there but not a
// record. Whether something is there is asked of the name itself (a link counts), so a
// link whose target is gone is never taken for a missing file and written over.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "lib/unreadable_aside.hpp"
#include "util/result.hpp"

namespace pt {

enum class StoredFileState { missing, parsed, unparsable };

template <class T>
struct StoredFile {
  StoredFileState state = StoredFileState::missing;
  T value{};  // as default-made unless parsed
};

// The bytes at `path`; nullopt when nothing is there. Errors only when something is
// there but cannot be read (a folder, a FIFO, a dangling link, no access).
Result<std::optional<std::string>> read_stored_bytes(const std::string& path);

// The bytes through `parse` (text -> Result<T> or std::optional<T>); errors as
// read_stored_bytes.
template <class T, class Parse>
Result<StoredFile<T>> read_stored_file(const std::string& path, Parse parse) {
  auto bytes = read_stored_bytes(path);
  if (!bytes) return fail(bytes.error());
  if (!*bytes) return StoredFile<T>{};
  auto value = parse(**bytes);
  if (!value) return StoredFile<T>{StoredFileState::unparsable, T{}};
  return StoredFile<T>{StoredFileState::parsed, std::move(*value)};
}

// What a read-change-write starts from: the parsed value, or an empty one when the file
// is missing or does not parse, the latter first set aside (logged under `log_target`)
// so the rewrite never loses it. Errors when it exists but cannot be read, or cannot be
// set aside: then nothing may be written over it.
template <class T, class Parse>
Result<T> read_stored_for_rewrite(const std::string& path, Parse parse,
                                  std::string_view log_target) {
  auto stored = read_stored_file<T>(path, parse);
  if (!stored) return fail(stored.error());
  if (stored->state == StoredFileState::unparsable) {
    if (auto aside = set_unreadable_aside(path, log_target); !aside) return fail(aside.error());
  }
  return std::move(stored->value);
}

}  // namespace pt
