#pragma once
// A fixture home with a scan context around it: roots, exclusions, recorded events and
// system locations moved under the fixture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scanner/scan_context.hpp"
#include "support/recording_event_sink.hpp"
#include "support/temp_home.hpp"
#include "util/text.hpp"

namespace pt::test {

// Scanners test paths for substrings ("/Caches/", "code", "slack", …): the fixture's own
// folder must hold none of them, or items would appear for the wrong reason.
inline void expect_neutral_path(const std::string& path) {
  std::string lower = ascii_lower(path);
  for (const char* s : {"/caches/",  "/logs/",
                        "/webkit/",  "/httpstorages/",
                        "/library/", "/private/var/folders",
                        "chrome",    "slack",
                        "code",      "spotify",
                        "figma",     "notion",
                        "discord",   "apple",
                        "mail",      ".app",
                        "framework", "node_modules",
                        "target",    "venv",
                        "pods",      "deriveddata",
                        ".next",     ".nuxt",
                        ".turbo",    "foo",
                        "tool",      "acme"})
    ASSERT_EQ(lower.find(s), std::string::npos) << "fixture path " << path << " holds " << s;
}

class ScanFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    expect_neutral_path(home.root());
    ctx.progress = ScanProgressContext{sink, "scan-test"};
    ctx.system_roots = SystemRoots(home.root() + "/sys");
    ctx.walk_threads = 0;
  }

  // Roots given as home-relative texts ("Documents") or absolute paths.
  void set_roots(const std::vector<std::string>& roots) {
    ctx.roots.clear();
    for (const auto& r : roots) ctx.roots.push_back(r.starts_with("/") ? r : home.path(r));
  }

  // Progress payloads of one phase.
  std::vector<Json> events_of(const std::string& phase) const {
    std::vector<Json> out;
    for (auto& p : sink->payloads("scan-progress"))
      if (p["phase"] == phase) out.push_back(p);
    return out;
  }

  TempHome home;
  std::shared_ptr<RecordingEvents> sink = std::make_shared<RecordingEvents>();
  ScanContext ctx;
};

inline const CleanItem* find_item(const Category& c, const std::string& display_path) {
  for (const auto& item : c.items)
    if (item.path == display_path) return &item;
  return nullptr;
}

}  // namespace pt::test
