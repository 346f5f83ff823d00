/*
 * Holds path_last_component to path_components over one table of paths, so that the short way and
 * the full split cannot drift apart.
 */
#include "util/byte_path.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pt {
namespace {

// The quick last component must be exactly the last of the full split, whatever the
// slashes and "." components around it.
TEST(PathLastComponent, IsTheLastOfTheComponents) {
  // No results are written down here, since each one is computed from the full split. The last row
  // is not valid UTF-8, so both functions must work on plain bytes.
  const std::string cases[] = {"",
                               "/",
                               "//",
                               "/a",
                               "/a/b",
                               "/a/b/",
                               "/a/b//",
                               "a",
                               "a/",
                               "a/b",
                               "/a/b/.",
                               "/a/./",
                               "/a/././/",
                               "/.",
                               "/./.",
                               ".",
                               "./",
                               "./.",
                               "./a",
                               "a/.",
                               "..",
                               "/a/..",
                               ".hidden",
                               "/x/.next",
                               "/x/node_modules",
                               "/x/.../",
                               std::string("/x/\xff\xfe")};
  for (const std::string& path : cases) {
    auto parts = path_components(path);
    // Calling back() on an empty list is undefined, so a path without components expects an empty
    // name. The view may point into parts, which therefore has to live until the comparison.
    std::string_view expected = parts.empty() ? std::string_view() : parts.back();
    EXPECT_EQ(path_last_component(path), expected) << "path: \"" << path << "\"";
  }
}

}  // namespace
}  // namespace pt
