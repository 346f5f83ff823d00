#pragma once
// Runs test code in a forked child with a mount namespace of its own, so a test can
// mount (bind mounts, tmpfs) without touching the system's mounts.
#include <functional>
#include <optional>
#include <string>

namespace pt::test {

// The text `body` returns; none when the child could not get a namespace of its own
// (mounting not permitted here) or did not finish.
std::optional<std::string> in_own_mount_namespace(const std::function<std::string()>& body);

}  // namespace pt::test
