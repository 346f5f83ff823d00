#include "util/time_text.hpp"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>

#include "util/rfc3339_instant.hpp"

namespace pt {
namespace {

std::string fraction_text(long long nanos) {
  if (nanos == 0) return {};
  char buf[32];
  if (nanos % 1000000 == 0) {
    std::snprintf(buf, sizeof buf, ".%03lld", nanos / 1000000);
  } else if (nanos % 1000 == 0) {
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
  if (nanos < 0) {
    nanos += 1000000000;
    --secs;
  }
}

}  // namespace

std::string rfc3339_utc(SystemTime t) {
  std::time_t secs;
  long long nanos;
  split(t, secs, nanos);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return std::string(buf) + fraction_text(nanos) + "+00:00";
}

std::string rfc3339_utc_millis_z(SystemTime t) {
  std::time_t secs;
  long long nanos;
  split(t, secs, nanos);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  char ms[32];
  std::snprintf(ms, sizeof ms, ".%03lld", nanos / 1000000);
  return std::string(buf) + ms + "Z";
}

bool parse_rfc3339(const std::string& text, SystemTime& out) {
  auto instant = parse_rfc3339_instant(text);
  if (!instant) return false;
  // The clock counts nanoseconds in 64 bits: about the years 1678 to 2262.
  constexpr std::int64_t kLimit = std::numeric_limits<SystemTime::rep>::max() / 1'000'000'000 - 2;
  if (instant->seconds < -kLimit || instant->seconds > kLimit) return false;
  out = SystemTime(std::chrono::duration_cast<SystemTime::duration>(
      std::chrono::seconds(instant->seconds) + std::chrono::nanoseconds(instant->nanos)));
  return true;
}

std::string format_local(SystemTime t, const char* format) {
  std::time_t secs;
  long long nanos;
  split(t, secs, nanos);
  std::tm tm{};
  localtime_r(&secs, &tm);
  char buf[128];
  std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

std::string local_log_time(SystemTime t) {
  std::time_t secs;
  long long nanos;
  split(t, secs, nanos);
  std::tm tm{};
  localtime_r(&secs, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  char ms[32];
  std::snprintf(ms, sizeof ms, ".%03lld", nanos / 1000000);
  return std::string(buf) + ms;
}

}  // namespace pt
