/*
 * Checks that a bare program name is turned into an absolute path before the wrapped runner sees
 * it, using a scripted inner runner that records its calls.
 */
#include "platform/path_lookup_runner.hpp"

#include <gtest/gtest.h>

#include "support/scripted_process_runner.hpp"

namespace pt {
namespace {

TEST(PathLookupRunnerTest, BareNamesReachTheRunnerAsAbsolutePaths) {
  auto inner = std::make_shared<test::ScriptedProcessRunner>();
  PathLookupRunner runner(inner);
  ASSERT_TRUE(runner.run("sh", {"-c", "true"}, std::chrono::milliseconds(0)));
  ASSERT_EQ(inner->runs.size(), 1u);
  EXPECT_TRUE(inner->runs[0].program.starts_with("/"));
  EXPECT_TRUE(inner->runs[0].program.ends_with("/sh"));
  EXPECT_EQ(inner->runs[0].args, (std::vector<std::string>{"-c", "true"}));

  EXPECT_FALSE(runner.run("no-such-program-pellacor", {}, std::chrono::milliseconds(0)));
  ASSERT_TRUE(runner.run("/opt/tool", {"x"}, std::chrono::milliseconds(0)));
  // Still two runs: the name that was not found never reached the inner runner, so index 1 is the
  // absolute path, passed on unchanged.
  EXPECT_EQ(inner->runs.size(), 2u);
  EXPECT_EQ(inner->runs[1].program, "/opt/tool");
}

}  // namespace
}  // namespace pt
