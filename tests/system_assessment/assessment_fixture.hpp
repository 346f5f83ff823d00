#pragma once
// What the assessment tests share: the maintenance fixture (fixture home, scripted
// runner on which unscripted programs cannot start, fake clock, variables) plus a fake
// system-information reader and a chosen Full Disk Access verdict, bound into one
// AssessmentEnv. The reader starts at 50 % disk, 40 % memory and one day of uptime.
#include "platform/libplist_reader.hpp"
#include "support/fake_system_info.hpp"
#include "system_assessment/assessment_environment.hpp"
#include "system_optimization/maintenance_fixture.hpp"

namespace pt::test {

class AssessmentFixture : public MaintenanceFixture {
 public:
  AssessmentFixture();

  // `supported` stands in for macOS, where the actions run.
  AssessmentEnv env(bool supported = true);
  // The "/" volume with this share of 1000 bytes used.
  void disk_used_per_mille(std::uint64_t used);

  FakeSystemInfo info;
  LibplistReader plist;
  SystemRoots roots;
  FullDiskAccessState access = FullDiskAccessState::granted;
};

}  // namespace pt::test
