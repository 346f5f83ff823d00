#pragma once
// prefs.json in the application data folder, with the API keys kept in the key store
// (account "pellacor", service "com.varlo.pellacor.ai.{id}"). prefs.json never holds a
// key that went to the store.
#include <optional>
#include <string>

#include "lib/prefs.hpp"
#include "platform/key_store.hpp"

namespace pt {

struct AppContext;
struct AppState;

inline constexpr const char* kKeyAccount = "pellacor";
std::string key_service_name(const std::string& provider_id);

// The stored preferences with the built-in providers merged in and blank keys filled
// from the key store (a key that cannot be read stays blank); nothing when prefs.json
// is missing or unusable. `keys` may be null: no key is filled then.
std::optional<Prefs> load_prefs(KeyStore* keys);
std::optional<Prefs> load_prefs(const AppContext& ctx);
// load_prefs, else the built-in defaults.
Prefs load_prefs_or_default(const AppContext& ctx);

// Merges, hands every non-blank key (except the "ollama" placeholder) to the key store
// and blanks it, then writes prefs.json. A key store failure ("Keychain 写入失败: ...")
// leaves prefs.json as it was. A prefs.json that cannot be read is moved aside first.
// Answers the saved record.
Result<Prefs> save_prefs(const Prefs& prefs, KeyStore* keys);

// The copy kept in AppState: the defaults until the snapshot or a save replaces it.
std::optional<Prefs> cached_prefs(const AppState& state);
void set_cached_prefs(AppState& state, const Prefs& prefs);

}  // namespace pt
