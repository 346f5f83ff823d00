#pragma once
// What the maintenance action tests share: a fixture home, a scripted runner on which
// every unscripted program cannot start, a fake clock, a table of environment
// variables, and an environment that lets the actions run on this machine; removals
// are allowed in the fixture home.
#include <map>
#include <optional>
#include <string>

#include "support/fake_clock.hpp"
#include "support/scripted_process_runner.hpp"
#include "support/temp_home.hpp"
#include "system_optimization/action_environment.hpp"
#include "system_optimization/action_outcome.hpp"
#include "system_optimization/action_run_options.hpp"

namespace pt::test {

class MaintenanceFixture {
 public:
  MaintenanceFixture();

  // The actions' environment over this fixture; `supported` stands in for macOS.
  MaintenanceEnv env(bool supported = true);

  // `sh -c "command -v '<name>'"` succeeds.
  void program_exists(const std::string& name);
  // `pgrep -x <name>` succeeds.
  void process_runs(const std::string& name);

  static ActionRunOptions dry_run();
  static ActionRunOptions execution(bool allow_sudo = true);

  TempHome home;
  ScriptedProcessRunner runner;
  FakeClock clock;
  std::map<std::string, std::string> variables;  // HOME and USER preset
  std::optional<std::string> home_folder;        // what the actions take as home
  SystemRoots system_roots;                      // the fixture root's "system" folder
  MaintenancePaths paths;                        // under the fixture root
};

// Status text, evidence and metrics JSON in one line, for compact expectations.
std::string describe(const ActionOutcome& outcome);

}  // namespace pt::test
