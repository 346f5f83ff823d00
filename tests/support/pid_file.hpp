#pragma once
// Fixture scripts that leave a process behind (a daemon in its own session) write its
// pid to a file, so the test can end exactly that process.
#include <sys/types.h>

#include <string>

namespace pt::test {

// The pid in `file` once it is there (waiting up to five seconds); 0 when it never is.
pid_t wait_for_pid_file(const std::string& file);

}  // namespace pt::test
