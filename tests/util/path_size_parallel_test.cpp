// The parallel folder size gives what path_size gives: the full sum when the tree fits
// the cap, and path_size's own answer when it does not.
#include "util/path_size_parallel.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_home.hpp"
#include "util/app_paths.hpp"

namespace pt {
namespace {

TEST(PathSizeParallel, SameAsPathSize) {
  test::TempHome h;
  for (int d = 0; d < 6; ++d)
    for (int f = 0; f < 7; ++f)
      h.write("t/d" + std::to_string(d) + "/sub/f" + std::to_string(f),
              std::string(d * 10 + f, 'x'));
  h.write("t/top", std::string(123, 'y'));
  h.mkdir("t/empty/inner");
  h.write("outside/big", std::string(5000, 'z'));
  // Links are never followed below the root.
  ::symlink(h.path("outside").c_str(), h.path("t/link-dir").c_str());
  ::symlink(h.path("outside/big").c_str(), h.path("t/link-file").c_str());
  ::symlink(h.path("t").c_str(), h.path("t-link").c_str());
  const std::string t = h.path("t");
  // t holds 6 * (1 + 1 + 7) + top + empty + inner + 2 links = 59 entries.
  for (std::uint64_t cap : {0ull, 1ull, 10ull, 58ull, 59ull, 60ull, 61ull, 1000ull}) {
    for (unsigned threads : {1u, 2u, 8u}) {
      EXPECT_EQ(path_size_parallel(t, cap, threads), path_size(t, cap))
          << "cap " << cap << " threads " << threads;
    }
  }
  EXPECT_EQ(path_size_parallel(h.path("t-link"), 1000, 4), path_size(t, 1000));
  EXPECT_EQ(path_size_parallel(h.path("t/top"), 1000, 4), 123u);
  EXPECT_EQ(path_size_parallel(h.path("missing"), 1000, 4), 0u);
  EXPECT_EQ(path_size_parallel(h.path("t/link-file"), 1000, 4), 5000u);
}

}  // namespace
}  // namespace pt
