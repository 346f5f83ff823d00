/*
 * Counts whole elapsed days from a moment, or from an entry's modification time, to now; the
 * shorter forms end in the two-argument one.
 */
#include "scanner/days_since.hpp"

#include <chrono>

namespace pt {

std::uint64_t days_since(SystemTime then, SystemTime now) {
  if (then >= now) return 0;
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - then).count();
  // The division rounds down: 86,399 seconds give 0 and 172,800 give 2. The count cannot be
  // negative, since then is before now here.
  return static_cast<std::uint64_t>(seconds) / 86400u;
}

std::uint64_t days_since(SystemTime then) {
  return days_since(then, std::chrono::system_clock::now());
}

std::uint64_t days_since_modified(const WalkFacts& facts) {
  if (!facts.ok() || !facts.has_mtime) return 0;
  // Times beyond what the clock can hold count as unusable.
  constexpr std::int64_t kLimit = 9'000'000'000LL;  // seconds, ~285 years either side
  if (facts.mtime_sec > kLimit || facts.mtime_sec < -kLimit) return 0;
  SystemTime t{std::chrono::duration_cast<SystemTime::duration>(
      std::chrono::seconds(facts.mtime_sec) + std::chrono::nanoseconds(facts.mtime_nsec))};
  return days_since(t);
}

}  // namespace pt
