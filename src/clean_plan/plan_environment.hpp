#pragma once
// What the one-click planner reads besides the file system and the preferences: the
// fixed system locations, the property-list reader (package receipts), the program
// runner (du) and the platform's Trash folder.
#include <memory>
#include <string>

#include "clean_plan/plan_sizes_ahead.hpp"
#include "lib/measure_path_size.hpp"
#include "platform/plist_reader.hpp"
#include "platform/process_runner.hpp"
#include "platform/system_roots.hpp"
#include "util/time_text.hpp"

namespace pt {

struct AppContext;

struct PlanEnvironment {
  SystemRoots roots;
  std::shared_ptr<const PlistReader> plist;  // none: receipts read as unreadable
  std::shared_ptr<ProcessRunner> runner;     // none: sizes from walks only
  std::string trash_folder;                  // empty: no Trash item
  std::string du_program = kDuProgram;
  SystemTime now = std::chrono::system_clock::now();

  // Set: measure() only notes the request and answers 1 (a first run of the sources,
  // finding out what they will measure).
  std::vector<PlanSizeRequest>* size_requests = nullptr;
  // Sizes measured ahead; a request not among them is measured when made.
  std::shared_ptr<const PlanSizes> sizes_ahead;

  std::uint64_t measure(const std::string& path, std::uint64_t cap) const {
    if (size_requests) {
      size_requests->emplace_back(path, cap);
      return 1;
    }
    if (sizes_ahead) {
      auto it = sizes_ahead->find({path, cap});
      if (it != sizes_ahead->end()) return it->second;
    }
    return measure_path_size(path, cap, runner.get(), du_program);
  }
};

PlanEnvironment plan_environment(const AppContext& ctx);

}  // namespace pt
