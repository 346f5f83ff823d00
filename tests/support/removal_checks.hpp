#pragma once
// Shared pieces of the removal module's tests: the identity a check pins, and cases
// of a path that no longer leads to the checked object.
#include <gtest/gtest.h>

#include <string>

#include "util/fs/file_identity.hpp"
#include "util/fs/removal_error.hpp"

namespace pt::test {

// Device and inode at `path`, not following a link there.
inline FileIdentity entry_identity(const std::string& path) {
  auto facts = lstat_facts(path);
  EXPECT_TRUE(facts) << path;
  return facts ? facts->id : FileIdentity{};
}

struct ChangedCase {
  std::string why;
  std::string path;
  FileIdentity expected;
  std::string text;  // the refusal's text
};

// The answer must be a TargetChanged refusal with the case's text.
template <class Answer>
void expect_target_changed(const Answer& answer, const ChangedCase& c) {
  ASSERT_FALSE(answer) << c.why;
  EXPECT_EQ(answer.error().kind, RemovalError::Kind::TargetChanged) << c.why;
  EXPECT_EQ(answer.error().text, c.text) << c.why;
}

}  // namespace pt::test
