// A maintenance action whose program never ends, run by the real process runner: the
// row fails at the deadline with the time-out text and the run answers, also when the
// program leaves a daemon in its own session holding its output open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "platform/linux/posix_process_runner.hpp"
#include "support/pid_file.hpp"
#include "system_optimization/maintenance_fixture.hpp"
#include "system_optimization/run_optimization_actions.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"

namespace pt {
namespace {

using namespace std::chrono_literals;
using test::MaintenanceFixture;

// Bare program names are the scripts of one folder, started by the real runner with
// every time limit cut to a short deadline; callers still see the limit they asked for.
class FolderScriptsRunner : public ProcessRunner {
 public:
  FolderScriptsRunner(std::string folder, std::chrono::milliseconds deadline)
      : folder_(std::move(folder)), deadline_(deadline) {}
  Result<ProcessOutput> run(const std::string& program, const std::vector<std::string>& args,
                            std::chrono::milliseconds timeout) override {
    std::string path = path_join(folder_, program);
    if (!path_exists(path)) return fail("No such file or directory (os error 2)");
    return posix_.run(path, args, std::min(timeout, deadline_));
  }

 private:
  std::string folder_;
  std::chrono::milliseconds deadline_;
  PosixProcessRunner posix_;
};

TEST(ActionTimeOutLinuxTest, AProgramThatNeverEndsFailsItsRowAtTheDeadline) {
  struct Case {
    const char* name;
    bool daemon;
  } cases[] = {{"sleeps", false}, {"leaves a daemon holding its output", true}};
  for (const auto& c : cases) {
    MaintenanceFixture f;
    std::string pid_file = f.home.root() + "/daemon.pid";
    std::string body = "echo 'Started file system verification on disk1s1'\n";
    if (c.daemon) body += "setsid sh -c 'echo $$ > " + pid_file + "; exec sleep 600' &\n";
    body += "exec sleep 600\n";
    std::string diskutil = f.home.write("bin/diskutil", "#!/bin/sh\n" + body);
    ::chmod(diskutil.c_str(), 0755);

    FolderScriptsRunner runner(f.home.path("bin"), 300ms);
    MaintenanceEnv fixture = f.env();
    MaintenanceEnv env{runner,       fixture.clock, fixture.environment,
                       fixture.home, fixture.paths, true};
    auto options = MaintenanceFixture::execution(false);
    options.enable_disk_verify = true;
    auto tasks = run_optimization_actions(std::set<std::string>{"disk_verify"}, options, env);

    pid_t daemon = c.daemon ? test::wait_for_pid_file(pid_file) : 0;
    if (daemon > 0) ::kill(daemon, SIGKILL);
    EXPECT_EQ(daemon > 0, c.daemon) << c.name;
    ASSERT_EQ(tasks.size(), 23u);
    for (const auto& task : tasks) {
      if (task.zorv_action != "disk_verify") {
        EXPECT_EQ(task.evidence, std::vector<std::string>{kNotSelected}) << c.name;
        continue;
      }
      EXPECT_EQ(task.status, "failed") << c.name;
      EXPECT_EQ(task.evidence,
                std::vector<std::string>{"diskutil 运行超时，已终止 (timed out after 300 s)"})
          << c.name;
    }
  }
}

}  // namespace
}  // namespace pt
