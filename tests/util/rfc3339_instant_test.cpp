#include "util/rfc3339_instant.hpp"

#include <gtest/gtest.h>

namespace pt {
namespace {

TEST(Rfc3339Instant, ParsesTheWholeRangeWithoutOverflow) {
  struct Case {
    const char* text;
    std::int64_t seconds;
    std::int64_t nanos;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0, 0},
      {"1970-01-01T00:00:00.5+00:00", 0, 500000000},
      {"2026-03-04T05:06:07.123456789+00:00", 1772600767, 123456789},
      {"2026-03-04T07:06:07+02:00", 1772600767, 0},
      {"2026-03-04 05:06:07z", 1772600767, 0},
      {"9999-12-31T23:59:59Z", 253402300799, 0},
      {"0001-01-01T00:00:00Z", -62135596800, 0},
      {"2024-02-29T00:00:00Z", 1709164800, 0},
  };
  for (const auto& c : cases) {
    auto at = parse_rfc3339_instant(c.text);
    ASSERT_TRUE(at) << c.text;
    EXPECT_EQ(at->seconds, c.seconds) << c.text;
    EXPECT_EQ(at->nanos, c.nanos) << c.text;
  }
}

TEST(Rfc3339Instant, RefusesWhatIsNotADateTime) {
  for (const char* text :
       {"not-a-date", "", "2026-03-04", "2026-03-04T05:06:07", "2026-13-01T00:00:00Z",
        "2025-02-29T00:00:00Z", "2026-04-31T00:00:00Z", "2026-03-04T24:00:00Z",
        "2026-03-04T05:06:07.Z", "2026-03-04T05:06:07Zx", "+026-03-04T05:06:07Z",
        " 2026-03-04T05:06:07Z", "2026-03-04T05:06:07+2:00", "2026-03-04T05:06:07+02:60"})
    EXPECT_FALSE(parse_rfc3339_instant(text)) << text;
}

TEST(Rfc3339Instant, ALeapSecondSortsBetweenItsNeighbours) {
  auto before = parse_rfc3339_instant("2016-12-31T23:59:59.9Z");
  auto leap = parse_rfc3339_instant("2016-12-31T23:59:60Z");
  auto after = parse_rfc3339_instant("2017-01-01T00:00:00Z");
  ASSERT_TRUE(before && leap && after);
  EXPECT_LT(*before, *leap);
  EXPECT_LT(*leap, *after);
}

// The clock's own reader: the same forms, within what a nanosecond count holds.
TEST(ParseRfc3339, ReadsTheSameFormsWithinTheClocksRange) {
  for (const char* text : {"1970-01-01T00:00:00.5+00:00", "2026-03-04T07:06:07+02:00",
                           "2262-04-11T23:47:00Z", "1677-09-21T00:13:00Z"}) {
    SystemTime at;
    ASSERT_TRUE(parse_rfc3339(text, at)) << text;
    EXPECT_EQ(instant_of(at), parse_rfc3339_instant(text)) << text;
  }
  for (const char* text : {"9999-12-31T23:59:59Z", "0000-01-01T00:00:00Z", "2262-04-12T00:00:00Z",
                           "2026-02-31T00:00:00Z", " 2026-03-04T05:06:07Z", "+026-03-04T05:06:07Z",
                           "2026-03-04T05:06:07+-1:-1"}) {
    SystemTime at;
    EXPECT_FALSE(parse_rfc3339(text, at)) << text;
  }
}

}  // namespace
}  // namespace pt
