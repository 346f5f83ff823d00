#pragma once
// What the status collector reads the machine through: the runner for the macOS system
// programs (one that starts nothing off macOS), the system-information reader, the
// clock for its pauses, the property-list reader for diskutil's output, the fixed
// system locations and the home and Trash folders.
#include <optional>
#include <string>

#include "lib/app_context.hpp"
#include "platform/clock.hpp"
#include "platform/plist_reader.hpp"
#include "platform/process_runner.hpp"
#include "platform/system_info.hpp"
#include "platform/system_roots.hpp"

namespace pt {

struct StatusEnvironment {
  ProcessRunner& programs;
  SystemInfo& info;
  const Clock& clock;
  const PlistReader& plist;
  SystemRoots roots;
  std::optional<std::string> home;          // absolute, or none
  std::optional<std::string> trash_folder;  // none without a home folder
};

// From the application's services; the home folder as maintenance_home() gives it.
StatusEnvironment status_environment_of(const AppContext& ctx);

}  // namespace pt
