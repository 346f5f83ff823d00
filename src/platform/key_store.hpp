#pragma once
// Secret storage for API keys (Secret Service on Linux). A key never goes on a
// command line, into a log or into a file.
#include <optional>
#include <string>

#include "util/result.hpp"

namespace pt {

class KeyStore {
 public:
  virtual ~KeyStore() = default;
  // nullopt when no item exists; an error text when the store cannot be asked.
  virtual Result<std::optional<std::string>> read(const std::string& service,
                                                  const std::string& account) = 0;
  virtual Status write(const std::string& service, const std::string& account,
                       const std::string& secret) = 0;
};

}  // namespace pt
