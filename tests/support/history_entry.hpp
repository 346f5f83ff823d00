#pragma once
// The smallest clean history entry a store or an export test needs: an id, the
// "clean" kind, its title and a completion time (now unless given).
#include <string>

#include "lib/clean_history_records.hpp"

namespace pt::test {

CleanHistoryEntry history_entry(const std::string& id);
CleanHistoryEntry history_entry(const std::string& id, const std::string& completed_at);

}  // namespace pt::test
