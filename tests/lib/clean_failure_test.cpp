/*
 * Checks how a failed deletion is sorted by its reason text and how the record of it is stored.
 * The category is worked out when a failure is made, then written with it, and taken from the
 * stored text when read back.
 */
#include "lib/clean_failure.hpp"

#include <gtest/gtest.h>

namespace pt {
namespace {

TEST(ClassifyFailure, SortsReasonsIntoPermissionAndIo) {
  struct Case {
    const char* reason;
    const char* category;
  } cases[] = {
      {"Permission denied (os error 13)", "permission"},
      {"OPERATION NOT PERMITTED", "permission"},
      {"Operation not permitted (os error 1)", "permission"},
      {"File exists (os error 17)", "permission"},  // "os error 1" is a substring
      {"高风险项目不允许直接永久删除", "permission"},
      {"没有权限", "permission"},
      {"路径已不存在", "io"},
      {"No such file or directory (os error 2)", "io"},
      {"Directory not empty (os error 39)", "io"},
      {"Error during a `trash` operation: Invalid argument", "io"},
      {"", "io"},
  };
  // Letter case does not matter, and a reason that matches nothing, even an empty one, is "io".
  for (const auto& c : cases) EXPECT_EQ(classify_failure(c.reason), c.category) << c.reason;
}

TEST(CleanFailureRecord, WritesItsKeysInOrderAndReadsBothForms) {
  // Any type with an id and a path will do for make_clean_failure, so a small local one stands in
  // for a scan item.
  struct Item {
    std::string id = "large-files:/h/a.bin";
    std::string path = "~/a.bin";
  } item;
  CleanFailure f = make_clean_failure(item, "路径已不存在");
  Json out = Json::object();
  write_clean_failures(out, "failures", {f});
  EXPECT_EQ(
      to_compact(out),
      R"({"failures":[{"itemId":"large-files:/h/a.bin","path":"~/a.bin","reason":"路径已不存在","category":"io"}]})");

  auto from_array = read_clean_failure(Json::parse(R"(["i","p","r","odd"])"));
  ASSERT_TRUE(from_array);
  // The reason "r" would be sorted as "io", so "odd" also shows that reading does not classify
  // again.
  EXPECT_EQ(from_array->category, "odd");  // any text is kept on read
  // The category is required in both forms: neither three elements nor an object without the key
  // can be read.
  EXPECT_FALSE(read_clean_failure(Json::parse(R"(["i","p","r"])")));
  EXPECT_FALSE(read_clean_failure(Json::parse(R"({"itemId":"i","path":"p","reason":"r"})")));
}

}  // namespace
}  // namespace pt
