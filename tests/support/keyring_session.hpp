#pragma once
// Tests against the real Secret Service run only inside tests/run-with-keyring.sh,
// which sets PELLACOR_KEYRING_TESTS=1 (a ctest of its own); elsewhere they skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#define PELLACOR_REQUIRE_KEYRING()                                                  \
  do {                                                                              \
    const char* on = std::getenv("PELLACOR_KEYRING_TESTS");                         \
    if (!on || std::string(on) != "1")                                              \
      GTEST_SKIP() << "runs under tests/run-with-keyring.sh (ctest keyring_tests)"; \
  } while (0)

namespace pt::test {

// `secret-tool lookup account pellacor service <service>`: its output, or
// "<secret-tool failed>".
std::string secret_tool_lookup(const std::string& service);

}  // namespace pt::test
