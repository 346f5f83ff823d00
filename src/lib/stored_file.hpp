#pragma once
// A file the program keeps and rewrites whole (clean history, AI feedback, prefs), read
// as one of three states: nothing by its name, read and parsed, or there but not a
// record. Whether something is there is asked of the name itself (a link counts), so a
// link whose target is gone is never taken for a missing file and written over. Each
// store gives a size far above anything it writes: a larger file is not a record and is
// never read whole (its size is taken from the open handle first).
#include <cstdint>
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

// What stands at a stored file's name, before parsing.
struct StoredBytes {
  enum class Kind { missing, read, too_large };
  Kind kind = Kind::missing;
  std::string bytes;  // when read
};

// The bytes at `path`, unless more than `max_bytes`. Errors only when something is
// there but cannot be read (a folder, a FIFO, a dangling link, no access).
Result<StoredBytes> read_stored_bytes(const std::string& path, std::uint64_t max_bytes);

// The bytes through `parse` (text -> Result<T> or std::optional<T>); a file past
// `max_bytes` is unparsable. Errors as read_stored_bytes.
template <class T, class Parse>
Result<StoredFile<T>> read_stored_file(const std::string& path, std::uint64_t max_bytes,
                                       Parse parse) {
  auto bytes = read_stored_bytes(path, max_bytes);
  if (!bytes) return fail(bytes.error());
  if (bytes->kind == StoredBytes::Kind::missing) return StoredFile<T>{};
  if (bytes->kind == StoredBytes::Kind::too_large)
    return StoredFile<T>{StoredFileState::unparsable, T{}};
  auto value = parse(bytes->bytes);
  if (!value) return StoredFile<T>{StoredFileState::unparsable, T{}};
  return StoredFile<T>{StoredFileState::parsed, std::move(*value)};
}

// What a read-change-write starts from: the parsed value, or an empty one when the file
// is missing or is not a record, the latter first set aside (logged under `log_target`)
// so the rewrite never loses it. Errors when it exists but cannot be read, or cannot be
// set aside: then nothing may be written over it.
template <class T, class Parse>
Result<T> read_stored_for_rewrite(const std::string& path, std::uint64_t max_bytes, Parse parse,
                                  std::string_view log_target) {
  auto stored = read_stored_file<T>(path, max_bytes, parse);
  if (!stored) return fail(stored.error());
  if (stored->state == StoredFileState::unparsable) {
    if (auto aside = set_unreadable_aside(path, log_target); !aside) return fail(aside.error());
  }
  return std::move(stored->value);
}

}  // namespace pt
