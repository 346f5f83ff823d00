// The three optimisation commands through the browser server on this machine: the
// facts are the real reader's, every maintenance row is skipped by the platform gate,
// and an execution of every action with sudo allowed leaves the home folder as it was.
#include <gtest/gtest.h>

#include "platform/system_facilities.hpp"
#include "support/serve_process.hpp"
#include "support/temp_home.hpp"
#include "support/tree_snapshot.hpp"
#include "zorv_overview/system_fact_texts.hpp"

namespace pt {
namespace {

constexpr double kGiB = 1073741824.0;

TEST(OptimizationServe, RealFactsAndEveryRowSkippedWithNothingChanged) {
  test::TempHome home;
  // What the actions would clear on a Mac: window states, the Dock's databases, caches.
  home.write("Library/Saved Application State/com.example.savedState/data.data", "state");
  home.age("Library/Saved Application State/com.example.savedState", 40);
  home.write("Library/Application Support/Dock/desktoppicture.db", "dock");
  home.write("Library/Preferences/broken.plist", "not a plist");
  home.write("Library/LaunchAgents/com.example.agent.plist", "<plist/>");
  auto before = test::tree_snapshot(home.root());

  auto info = make_system_info();
  auto disks = info->disks();
  const MountedDisk* disk = root_disk(disks);
  ASSERT_NE(disk, nullptr);
  double disk_total_gb = round_half_away(static_cast<double>(disk->total) / kGiB, 1);
  double memory_total_gb = round_half_away(static_cast<double>(info->memory().total) / kGiB, 1);

  test::ServeProcess serve({.home = home.home(), .system_root = home.root() + "/system"});
  const std::string skipped = "此平台不支持该优化项 (unavailable on this platform)";
  for (const char* command : {"plan_system_optimization", "plan_deep_system_optimization",
                              "execute_system_optimization"}) {
    Json args = Json::object();
    bool execution = std::string(command) == "execute_system_optimization";
    if (execution) args["request"] = Json{{"allowSudo", true}, {"enableDiskVerify", true}};
    Json answer = serve.invoke(command, args);
    ASSERT_EQ(answer["ok"], true) << command << ": " << answer.dump();
    const Json& report = answer["value"];
    ASSERT_EQ(report["tasks"].size(), 23u) << command;
    for (const auto& task : report["tasks"]) {
      EXPECT_EQ(task["status"], "skipped") << command << " " << task["id"];
      EXPECT_EQ(task["evidence"], Json::array({skipped})) << command << " " << task["id"];
    }
    const Json& health = report["health"];
    EXPECT_DOUBLE_EQ(health["diskTotalGb"].get<double>(), disk_total_gb) << command;
    EXPECT_GT(health["diskUsedGb"].get<double>(), 0.0) << command;
    EXPECT_DOUBLE_EQ(health["memoryTotalGb"].get<double>(), memory_total_gb) << command;
    EXPECT_GT(health["memoryUsedGb"].get<double>(), 0.0) << command;
    EXPECT_LE(health["memoryUsedGb"].get<double>(), health["memoryTotalGb"].get<double>());
    EXPECT_EQ(report["dryRun"], !execution) << command;
    EXPECT_EQ(report["summaryMetrics"]["taskCount"], 23) << command;
  }
  EXPECT_EQ(test::tree_snapshot(home.root()), before);
}

}  // namespace
}  // namespace pt
