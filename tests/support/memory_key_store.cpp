/*
 * Keeps secrets in a map keyed by service and account together. `read` and `write` pass the
 * counters and preset refusals, while `secret` and `put` reach the map directly, so a test can
 * prepare and inspect entries without changing the counts.
 */
#include "support/memory_key_store.hpp"

namespace pt::test {

Result<std::optional<std::string>> MemoryKeyStore::read(const std::string& service,
                                                        const std::string& account) {
  // Counted before the refusal, so failed reads count too.
  ++reads;
  if (fail_reads) return fail(*fail_reads);
  return secret(service, account);
}

Status MemoryKeyStore::write(const std::string& service, const std::string& account,
                             const std::string& secret) {
  ++writes;
  if (fail_writes) return fail(*fail_writes);
  items_[{service, account}] = secret;
  return {};
}

std::optional<std::string> MemoryKeyStore::secret(const std::string& service,
                                                  const std::string& account) const {
  auto it = items_.find({service, account});
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

void MemoryKeyStore::put(const std::string& service, const std::string& secret,
                         const std::string& account) {
  items_[{service, account}] = secret;
}

}  // namespace pt::test
