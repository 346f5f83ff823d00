#pragma once
// The page's side of the log: its request record and reader.
#include <optional>
#include <string>

#include "util/json.hpp"

namespace pt {

struct FrontendLogRequest {
  std::string level;
  std::optional<std::string> target;  // absent or null -> "app"; "" stays ""
  std::string message;
  Json context;  // null when absent
};

// Unknown members are skipped; members are checked in the order they arrive, then the
// missing ones in declaration order.
Result<FrontendLogRequest> read_frontend_log_request(const Json& value);

}  // namespace pt
