/*
 * Fills the fakes with moderate starting figures and joins them to the inherited maintenance
 * environment.
 */
#include "system_assessment/assessment_fixture.hpp"

#include "util/byte_path.hpp"

namespace pt::test {

AssessmentFixture::AssessmentFixture() : roots(path_join(home.root(), "system")) {
  disk_used_per_mille(500);
  info.memory_figures = {1000, 400, 600, 0, 0};
  info.uptime = 86400;
}

void AssessmentFixture::disk_used_per_mille(std::uint64_t used) {
  // The used share must not exceed 1000, or the unsigned subtraction wraps around; 950 leaves 50
  // bytes free.
  info.disk_list = {MountedDisk{"/dev/disk3s5", "apfs", "/", 1000, 1000 - used}};
}

// The access verdict is read through this, so the fixture must outlive the environment.
AssessmentEnv AssessmentFixture::env(bool supported) {
  MaintenanceEnv maintenance = MaintenanceFixture::env(supported);
  // Copied out first, because maintenance is moved into the result below.
  EnvironmentLookup environment = maintenance.environment;
  std::optional<std::string> trash;
  if (home_folder) trash = path_join(*home_folder, ".Trash");
  return AssessmentEnv{
      StatusEnvironment{runner, info, clock, plist, roots, home_folder, trash},
      std::move(maintenance),
      std::move(environment),
      [this] { return access; },
      roots.resolve("/opt/homebrew/var/homebrew/cache"),
  };
}

}  // namespace pt::test
