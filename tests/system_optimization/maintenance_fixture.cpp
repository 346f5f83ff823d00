/*
 * Builds the scripted surroundings for the maintenance action tests and turns an outcome into one
 * comparable line.
 */
#include "system_optimization/maintenance_fixture.hpp"

#include "util/byte_path.hpp"

namespace pt::test {

// The system folders are placed beside the fixture home, under the same temporary root. home must
// be declared before system_roots in the class, because its root is used to initialise it.
MaintenanceFixture::MaintenanceFixture() : system_roots(path_join(home.root(), "system")) {
  runner.outcome = cannot_start();
  variables["HOME"] = home.home();
  variables["USER"] = "alice";
  home_folder = home.home();
  paths = maintenance_paths(system_roots);
}

// The lookup reads the variables through the fixture, so the environment must not outlive it. The
// removal scope is worked out from home_folder at the time of the call; after changing
// home_folder, ask for a new environment.
MaintenanceEnv MaintenanceFixture::env(bool supported) {
  auto lookup = [this](const std::string& name) -> std::optional<std::string> {
    auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
  return MaintenanceEnv{runner,
                        clock,
                        lookup,
                        home_folder,
                        paths,
                        supported,
                        maintenance_removal_scope(home_folder, system_roots)};
}

void MaintenanceFixture::program_exists(const std::string& name) {
  runner.on("sh", {"-c", "command -v '" + name + "'"}, exits(0, "/usr/bin/" + name));
}

void MaintenanceFixture::process_runs(const std::string& name) {
  runner.on("pgrep", {"-x", name}, exits(0, "123"));
}

ActionRunOptions MaintenanceFixture::dry_run() {
  return ActionRunOptions{};
}

ActionRunOptions MaintenanceFixture::execution(bool allow_sudo) {
  ActionRunOptions options;
  options.dry_run = false;
  options.allow_sudo = allow_sudo;
  options.deep_checks = true;
  return options;
}

// Empty metrics add no JSON, so a plain skip reads "skipped | sqlite3 unavailable".
std::string describe(const ActionOutcome& outcome) {
  std::string out(action_status_text(outcome.status));
  for (const auto& text : outcome.evidence) out += " | " + text;
  if (!outcome.metrics.empty()) out += " " + to_compact(metrics_to_json(outcome.metrics));
  return out;
}

}  // namespace pt::test
