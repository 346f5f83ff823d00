#pragma once
// prefs.json in the application data folder, with the API keys kept in the key store
// (account "pellacor", service "com.varlo.pellacor.ai.{id}"). prefs.json never holds a
// key that went to the store.
#include <optional>
#include <string>
#include <string_view>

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

// The preferences a removal job (clean, one-click, uninstall, maintenance) runs with,
// keys left out. While prefs.json exists but cannot be read, the job would lose the
// user's exclusions: it is refused with kPrefsUnreadableForRemoval and an error is
// logged, until the file is readable again or set_prefs saves a new one. `job` names
// the job in the log line.
inline constexpr const char* kPrefsUnreadableForRemoval =
    "偏好设置文件 prefs.json 无法读取：为保护你的排除项，已停止所有删除操作。"
    "请修复该文件，或在设置中重新保存后再试";
Result<Prefs> load_prefs_for_removal(std::string_view job);

// Merges, hands every non-blank key (except the "ollama" placeholder) to the key store
// and blanks it, then writes prefs.json. A key store failure ("Keychain 写入失败: ...")
// leaves prefs.json as it was. A prefs.json that cannot be read is moved aside first.
// Answers the saved record.
Result<Prefs> save_prefs(const Prefs& prefs, KeyStore* keys);

// The copy kept in AppState: the defaults until the snapshot or a save replaces it.
std::optional<Prefs> cached_prefs(const AppState& state);
void set_cached_prefs(AppState& state, const Prefs& prefs);

}  // namespace pt
