/*
 * Both forms end in the two-argument one, which stores the completion time as given without
 * parsing it, so any text can be tried.
 */
#include "support/history_entry.hpp"

#include <chrono>

#include "util/time_text.hpp"

namespace pt::test {

CleanHistoryEntry history_entry(const std::string& id) {
  return history_entry(id, rfc3339_utc(std::chrono::system_clock::now()));
}

CleanHistoryEntry history_entry(const std::string& id, const std::string& completed_at) {
  CleanHistoryEntry e;
  e.id = id;
  e.kind = "clean";
  e.title = "智能清理";
  e.completed_at = completed_at;
  return e;
}

}  // namespace pt::test
