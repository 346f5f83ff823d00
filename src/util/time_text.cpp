/*
 * Formats clock times as text and reads RFC 3339 text back into clock times. The formatters go
 * through seconds_text, which splits off the nanoseconds, because strftime knows only whole
 * seconds; each caller then appends the fraction in its own style or drops it. Parsing is left to
 * parse_rfc3339_instant, and only the range of the clock is checked here.
 */
#include "util/time_text.hpp"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>

#include "util/rfc3339_instant.hpp"

namespace pt {
namespace {

// ".123": the milliseconds of a second, truncated.
std::string millis_text(long long nanos) {
  char buf[32];
  // 7999999 ns gives ".007": the division drops the rest, and the padding keeps three digits.
  std::snprintf(buf, sizeof buf, ".%03lld", nanos / 1000000);
  return buf;
}

std::string fraction_text(long long nanos) {
  if (nanos == 0) return {};
  // Tests run from the coarsest unit down, so the shortest exact form wins: 120000000 gives
  // ".120", 2000 gives ".000002" and 1500 gives ".000001500".
  if (nanos % 1000000 == 0) return millis_text(nanos);
  char buf[32];
  if (nanos % 1000 == 0) {
    std::snprintf(buf, sizeof buf, ".%06lld", nanos / 1000);
  } else {
    std::snprintf(buf, sizeof buf, ".%09lld", nanos);
  }
  return buf;
}

void split(SystemTime t, std::time_t& secs, long long& nanos) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  secs = static_cast<std::time_t>(ns / 1000000000);
  nanos = ns % 1000000000;
  // Times before 1970 leave a negative remainder; borrowing a second keeps `nanos` in 0 to
  // 999999999, as the fraction texts need.
  if (nanos < 0) {
    nanos += 1000000000;
    --secs;
  }
}

enum class Zone { utc, local };

// strftime of the whole seconds of `t`; `nanos` gets the rest of the second.
std::string seconds_text(SystemTime t, Zone zone, const char* format, long long& nanos) {
  std::time_t secs;
  split(t, secs, nanos);
  std::tm tm{};
  if (zone == Zone::utc) {
    gmtime_r(&secs, &tm);
  } else {
    localtime_r(&secs, &tm);
  }
  char buf[128];
  // strftime returns 0 when the text does not fit in `buf`, and the result is then empty.
  std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

constexpr const char* kRfc3339Seconds = "%Y-%m-%dT%H:%M:%S";

}  // namespace

std::string rfc3339_utc(SystemTime t) {
  long long nanos = 0;
  std::string seconds = seconds_text(t, Zone::utc, kRfc3339Seconds, nanos);
  return seconds + fraction_text(nanos) + "+00:00";
}

bool parse_rfc3339(const std::string& text, SystemTime& out) {
  auto instant = parse_rfc3339_instant(text);
  if (!instant) return false;
  // The clock counts nanoseconds in 64 bits: about the years 1678 to 2262.
  constexpr std::int64_t kLimit = std::numeric_limits<SystemTime::rep>::max() / 1'000'000'000 - 2;
  // The two seconds taken off the limit leave room for `nanos`, which reaches 1999999999 on a leap
  // second, so the sum below cannot overflow. `out` is untouched on failure.
  if (instant->seconds < -kLimit || instant->seconds > kLimit) return false;
  out = SystemTime(std::chrono::duration_cast<SystemTime::duration>(
      std::chrono::seconds(instant->seconds) + std::chrono::nanoseconds(instant->nanos)));
  return true;
}

std::string format_local(SystemTime t, const char* format) {
  long long nanos = 0;
  return seconds_text(t, Zone::local, format, nanos);
}

std::string local_log_time(SystemTime t) {
  long long nanos = 0;
  std::string seconds = seconds_text(t, Zone::local, "%Y-%m-%d %H:%M:%S", nanos);
  return seconds + millis_text(nanos);
}

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
  // `since` must not lie in the future: a negative count would turn into a huge unsigned one.
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - since)
                                        .count());
}

}  // namespace pt
