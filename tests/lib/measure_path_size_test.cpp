/*
 * Checks how the size of a path is found: a folder's from the kilobytes du prints, a file's
 * directly, and a folder's by a walk when du gives no usable number. The parser is checked first,
 * then measure_path_size with a scripted runner whose outcome changes between calls, and last with
 * the real du.
 */
#include "lib/measure_path_size.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "platform/linux/posix_process_runner.hpp"
#include "support/scripted_process_runner.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

TEST(ParseDuKilobytes, FirstTokenTimes1024) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  // 12 gives 12 * 1024 = 12288. 18014398509481983 is 2^54 - 1, the largest count whose product
  // fits in 64 bits; one more saturates. 2^64 does not even fit as a count, so it gives no value.
  struct Case {
    std::string output;
    std::optional<std::uint64_t> bytes;
  } cases[] = {
      {"12\t/some/path\n", 12288},
      {"0\t/x\n", 0},
      {"+5 x", 5120},
      {"  7\n", 7168},
      {"3\xE3\x80\x80rest", 3072},  // ideographic space ends the token
      {"18014398509481983", 18014398509481983ull * 1024},
      {"18014398509481984", kMax},             // saturates
      {"18446744073709551616", std::nullopt},  // not a 64-bit number
      {"x\t/p", std::nullopt},
      {"12k", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {"", std::nullopt},
      {" \n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_du_kilobytes(c.output), c.bytes) << c.output;
}

TEST(MeasurePathSize, FoldersThroughDuWithAnArgumentListElseAWalk) {
  test::TempHome home;
  std::string folder = home.mkdir("-dir");
  home.write("-dir/a", "12345");
  std::string file = home.write("f", "123");
  test::ScriptedProcessRunner du;
  du.outcome = ProcessOutput{0, false, "12\t" + folder + "\n", ""};
  EXPECT_EQ(measure_path_size(folder, 100, &du), 12288u);
  ASSERT_EQ(du.runs.size(), 1u);
  EXPECT_EQ(du.runs[0].program, "/usr/bin/du");
  // `--` ends the options, so du takes what follows as a path even if it starts with a dash.
  EXPECT_EQ(du.runs[0].args, (std::vector<std::string>{"-skP", "--", folder}));

  EXPECT_EQ(measure_path_size(file, 100, &du), 3u);  // a file is never given to du
  EXPECT_EQ(du.runs.size(), 1u);

  du.outcome = ProcessOutput{1, false, "x", "du: error"};
  // 5 is the length of the folder's one file, so the answer came from the walk.
  EXPECT_EQ(measure_path_size(folder, 100, &du), 5u);
  du.outcome = fail("cannot start");
  EXPECT_EQ(measure_path_size(folder, 100, &du), 5u);
  du.outcome = ProcessOutput{1, false, "0\n", ""};  // a number, whatever the status
  EXPECT_EQ(measure_path_size(folder, 100, &du), 0u);
  // A null runner is allowed and means the walk.
  EXPECT_EQ(measure_path_size(folder, 100, nullptr), 5u);
}

TEST(MeasurePathSize, TheRealDuMeasuresAFolder) {
  test::TempHome home;
  home.write("d/a", std::string(10000, 'x'));
  PosixProcessRunner runner;
  // Debian's du has the same options and meaning.
  std::uint64_t size = measure_path_size(home.path("d"), 100, &runner);
  EXPECT_GE(size, 10000u);
  // The walk would give exactly 10000, which is no multiple of 1024, so this shows that du's
  // figure was used.
  EXPECT_EQ(size % 1024, 0u);
}

}  // namespace
}  // namespace pt
