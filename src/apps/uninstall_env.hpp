#pragma once
// What the uninstaller reads and acts through besides the file system: the fixed
// system locations, the property-list reader, the program runners (du; the macOS
// programs mdls and sips) and the Trash. Tests replace each.
#include <memory>
#include <string>

#include "lib/measure_path_size.hpp"
#include "platform/plist_reader.hpp"
#include "platform/process_runner.hpp"
#include "platform/system_roots.hpp"
#include "platform/trash.hpp"

namespace pt {

struct AppContext;

struct UninstallEnv {
  SystemRoots roots;
  std::shared_ptr<const PlistReader> plist;        // never null
  std::shared_ptr<ProcessRunner> runner;           // du; none: sizes from walks
  std::shared_ptr<ProcessRunner> system_programs;  // mdls, sips; none: never run
  std::shared_ptr<Trash> trash;
  std::string du_program = kDuProgram;
};

UninstallEnv uninstall_environment(const AppContext& ctx);

}  // namespace pt
