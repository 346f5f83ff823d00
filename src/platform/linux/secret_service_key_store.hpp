#pragma once
// API keys in the Secret Service (gnome-keyring, KWallet...) through libsecret. The key
// is handed over through the library, never on a command line.
#include "platform/key_store.hpp"

namespace pt {

class SecretServiceKeyStore : public KeyStore {
 public:
  Result<std::optional<std::string>> read(const std::string& service,
                                          const std::string& account) override;
  Status write(const std::string& service, const std::string& account,
               const std::string& secret) override;
};

}  // namespace pt
