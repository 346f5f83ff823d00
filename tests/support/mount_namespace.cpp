/*
 * Pairs the namespace setup with the body for run_in_child.
 */
#include "support/mount_namespace.hpp"

#include <sched.h>
#include <sys/mount.h>

#include "support/child_process.hpp"

namespace pt::test {

std::optional<std::string> in_own_mount_namespace(const std::function<std::string()>& body) {
  return run_in_child(
      [] {
        // A new namespace copies the mounts' propagation; left shared, mounts made here could
        // spread back.
        return ::unshare(CLONE_NEWNS) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
      },
      body);
}

}  // namespace pt::test
