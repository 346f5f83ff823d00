#pragma once
// Runs a piece of test code in a forked child under an unprivileged user, so that
// permission refusals happen even when the tests run as root. The child's answer comes
// back as text.
#include <functional>
#include <optional>
#include <string>

namespace pt::test {

// The child drops to uid/gid 65534 (when running as root) and runs `body`; the text it
// returns is handed back. None when the child could not run or failed.
std::optional<std::string> run_unprivileged(const std::function<std::string()>& body);

// Makes the application data folder with `mode` (0555: not writable; 0333: not
// readable, so it cannot be opened or locked) and a "logs" folder in it that anyone may
// write, all reachable by the unprivileged user: its writes fail, its log lines land.
void restrict_app_data_folder(unsigned mode);

// Makes `path` and every folder above it up to "/" searchable by others (mkdtemp makes
// its folder private).
void open_up_to_root(const std::string& path);

}  // namespace pt::test
