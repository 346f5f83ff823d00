/*
 * Converts date-time text and clock times into second and nanosecond pairs that compare in time
 * order. The parser checks the fixed 19-character part by position, then walks the optional
 * fraction and the required zone with an index, and refuses anything left over. The calendar
 * helpers work on plain integers, so no time zone database or C library call is involved.
 */
#include "util/rfc3339_instant.hpp"

#include <chrono>

namespace pt {
namespace {

// Bounds are checked here, so callers may pass positions past the end; `out` may hold a partial
// number after a failure.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

bool leap_year(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int days_in_month(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap_year(y) ? 29 : kDays[m - 1];
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  // The year is counted from March, which puts the leap day last. For 1970-01-01, y becomes 1969,
  // era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives day 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<Instant> parse_rfc3339_instant(std::string_view t) {
  int y, mo, d, h, mi, s;
  // The size test must come before the direct reads of t[4] and later positions.
  if (!digits(t, 0, 4, y) || t.size() < 19 || t[4] != '-' || !digits(t, 5, 2, mo) || t[7] != '-' ||
      !digits(t, 8, 2, d) || (t[10] != 'T' && t[10] != 't' && t[10] != ' ') ||
      !digits(t, 11, 2, h) || t[13] != ':' || !digits(t, 14, 2, mi) || t[16] != ':' ||
      !digits(t, 17, 2, s))
    return std::nullopt;
  // The month is tested first because days_in_month uses it as an array index.
  if (mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, mo) || h > 23 || mi > 59 || s > 60)
    return std::nullopt;
  std::size_t i = 19;
  std::int64_t nanos = 0;
  if (i < t.size() && t[i] == '.') {
    ++i;
    int count = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      // Digits past the ninth are read but dropped. A shorter fraction is scaled up below: ".5"
      // gives 5, then eight multiplications make 500000000.
      if (count < 9) {
        nanos = nanos * 10 + (t[i] - '0');
        ++count;
      }
      ++i;
    }
    if (count == 0) return std::nullopt;
    while (count++ < 9) nanos *= 10;
  }
  std::int64_t offset = 0;
  if (i < t.size() && (t[i] == 'Z' || t[i] == 'z')) {
    ++i;
  } else if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    int oh, om;
    if (!digits(t, i + 1, 2, oh) || i + 3 >= t.size() || t[i + 3] != ':' ||
        !digits(t, i + 4, 2, om) || oh > 23 || om > 59)
      return std::nullopt;
    // The offset is subtracted later: 12:00 at +02:00 has offset 7200 and becomes 10:00 UTC.
    offset = (oh * 3600 + om * 60) * (t[i] == '-' ? -1 : 1);
    i += 6;
  } else {
    return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  if (s == 60) {  // a leap second: the last second of the minute, once more
    s = 59;
    // This keeps 23:59:60 after 23:59:59.999 and before the next midnight when instants are
    // compared.
    nanos += 1'000'000'000;
  }
  Instant out;
  out.seconds = days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s - offset;
  out.nanos = nanos;
  return out;
}

Instant instant_of(SystemTime t) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  Instant out{ns / 1'000'000'000, ns % 1'000'000'000};
  // Division truncates toward zero, so -1 ns gives 0 and -1; borrowing a second makes it -1 s and
  // 999999999 ns.
  if (out.nanos < 0) {
    out.nanos += 1'000'000'000;
    --out.seconds;
  }
  return out;
}

}  // namespace pt
