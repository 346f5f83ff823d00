#pragma once
// The "zorvOverview" member of the home snapshot. The snapshot passes no overview, so
// the member is null there; an overview is handed over already in its JSON form.
#include <optional>

#include "util/json.hpp"

namespace pt {

inline void write_zorv_overview(Json& object, const std::optional<Json>& overview) {
  object["zorvOverview"] = overview ? *overview : Json(nullptr);
}

}  // namespace pt
