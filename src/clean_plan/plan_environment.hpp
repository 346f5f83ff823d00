#pragma once
// What the one-click planner reads besides the file system and the preferences: the
// fixed system locations, the property-list reader (package receipts), the program
// runner (du) and the platform's Trash folder.
#include <cstdint>
#include <memory>
#include <string>

#include "lib/measure_path_size.hpp"
#include "platform/plist_reader.hpp"
#include "platform/process_runner.hpp"
#include "platform/system_roots.hpp"
#include "util/time_text.hpp"

namespace pt {

struct AppContext;
class PlanFolderSizes;

struct PlanEnvironment {
  SystemRoots roots;
  std::shared_ptr<const PlistReader> plist;  // none: receipts read as unreadable
  std::shared_ptr<ProcessRunner> runner;     // none: sizes from walks only
  std::string trash_folder;                  // empty: no Trash item
  std::string du_program = kDuProgram;
  SystemTime now = std::chrono::system_clock::now();

  // Set: the sources' folders are measured there while they go on, their items
  // waiting in the draft (add_measured_item); none: each is measured when asked for.
  PlanFolderSizes* folder_sizes = nullptr;

  std::uint64_t measure(const std::string& path, std::uint64_t cap) const {
    return measure_path_size(path, cap, runner.get(), du_program);
  }
};

PlanEnvironment plan_environment(const AppContext& ctx);

}  // namespace pt
