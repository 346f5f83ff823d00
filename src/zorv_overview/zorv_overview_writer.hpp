#pragma once
// The "zorvOverview" member of the home snapshot: null without an overview.
#include <optional>

#include "util/json.hpp"
#include "zorv_overview/zorv_status.hpp"
#include "zorv_overview/zorv_status_json.hpp"

namespace pt {

inline void write_zorv_overview(Json& object, const std::optional<ZorvOverview>& overview) {
  object["zorvOverview"] = overview ? zorv_overview_to_json(*overview) : Json(nullptr);
}

}  // namespace pt
