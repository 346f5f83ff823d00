// Bundles built to take the server's memory: an Info.plist of shared references (317
// bytes for two million nodes) and an icon declaring a picture of 12000 pixels a side.
// The scan, the one-click plan and the applications list finish, list the bundle as one
// without a readable Info.plist and without an icon, and the server's peak memory stays
// near that of the same home without the bundle (it was 870 MiB).
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "support/bomb_files.hpp"
#include "support/bundle_fixture.hpp"
#include "support/proc_status.hpp"
#include "support/serve_process.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

struct ServerRun {
  bool scan_finished = false;
  Json plan;
  Json apps;
  std::uint64_t peak_kib = 0;
};

ServerRun scan_plan_and_list(const test::TempHome& home) {
  std::filesystem::create_directories(home.root() + "/system");
  test::ServeProcess serve({.home = home.home(),
                            .system_root = home.root() + "/system",
                            .env = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}}});
  auto events = serve.open_events();
  ServerRun run;
  Json started = serve.invoke("start_scan");
  EXPECT_EQ(started["ok"], true) << started;
  run.scan_finished = events->wait_for("scan-finished").has_value();
  run.plan = serve.invoke("plan_deep_clean");
  run.apps = serve.invoke("list_installed_apps");
  run.peak_kib = test::proc_status_kib(serve.pid(), "VmHWM");
  return run;
}

// A home with one ordinary application, and with the bombs beside it when `bombs`.
void fill_home(const test::TempHome& home, bool bombs) {
  // The Full Disk Access probes the scan and the plan ask for.
  for (const char* d : {"Library/Mail", "Library/Safari", "Library/Containers"}) home.mkdir(d);
  std::string apps = home.mkdir("Applications");
  test::make_bundle(apps, "Plain.app",
                    "<dict><key>CFBundleIdentifier</key><string>org.plain</string></dict>");
  if (!bombs) return;
  std::string bomb = test::make_bundle(apps, "Bomb.app", std::nullopt);
  test::write_file(bomb + "/Contents/Info.plist", test::binary_plist_bomb(20));
  test::write_file(bomb + "/Contents/Resources/AppIcon.icns",
                   test::icns({{"ic10", test::png_bomb(12000)}}));
}

TEST(ServeBundleBombs, CommandsFinishWithTheBundleUnreadAndMemoryFlat) {
  test::TempHome plain_home, bomb_home;
  fill_home(plain_home, false);
  fill_home(bomb_home, true);
  ServerRun plain = scan_plan_and_list(plain_home);
  ServerRun bomb = scan_plan_and_list(bomb_home);

  EXPECT_TRUE(bomb.scan_finished);
  EXPECT_EQ(bomb.plan["ok"], true) << bomb.plan;
  ASSERT_EQ(bomb.apps["ok"], true) << bomb.apps;
  const Json& rows = bomb.apps["value"];
  ASSERT_EQ(rows.size(), 2u) << rows;
  EXPECT_EQ(rows[0]["displayName"], "Bomb");
  EXPECT_EQ(rows[0]["bundleId"], "");
  EXPECT_EQ(rows[0]["version"], "");
  EXPECT_EQ(rows[0]["iconDataUrl"], nullptr);
  EXPECT_EQ(rows[1]["bundleId"], "org.plain");

  std::cout << "peak memory: " << plain.peak_kib / 1024 << " MiB without the bombs, "
            << bomb.peak_kib / 1024 << " MiB with them\n";
  ASSERT_GT(plain.peak_kib, 0u);
  EXPECT_LT(bomb.peak_kib, plain.peak_kib + 16 * 1024);
}

}  // namespace
}  // namespace pt
