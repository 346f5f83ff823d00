#pragma once
// An in-memory key store for tests: counts reads and writes, and can be told to refuse.
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/key_store.hpp"

namespace pt::test {

class MemoryKeyStore : public KeyStore {
 public:
  Result<std::optional<std::string>> read(const std::string& service,
                                          const std::string& account) override;
  Status write(const std::string& service, const std::string& account,
               const std::string& secret) override;

  // The stored secret, if any.
  std::optional<std::string> secret(const std::string& service,
                                    const std::string& account = "pellacor") const;
  void put(const std::string& service, const std::string& secret,
           const std::string& account = "pellacor");

  std::optional<std::string> fail_reads;   // error text for every read
  std::optional<std::string> fail_writes;  // error text for every write
  int reads = 0;
  int writes = 0;

 private:
  std::map<std::pair<std::string, std::string>, std::string> items_;
};

}  // namespace pt::test
