#include "lib/prefs_store.hpp"

#include <cstdint>

#include "lib/app_context.hpp"
#include "lib/log_files.hpp"
#include "lib/stored_file.hpp"
#include "lib/unreadable_aside.hpp"
#include "util/app_paths.hpp"
#include "util/files.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr const char* kPrefsFile = "prefs.json";
// Far above any preferences a user makes (a few KiB with long exclusion lists).
constexpr std::uint64_t kPrefsMaxBytes = 4ULL << 20;

Result<Prefs> read_prefs_text(std::string_view text) {
  if (!is_valid_utf8(text)) return fail("not UTF-8");
  auto json = parse_json_text(text);
  if (!json) return fail(json.error());
  return read_prefs(*json);
}

// Reads prefs.json without touching the key store. A file that is there but cannot be
// read (or is past its size cap) counts as one that does not parse: removals refuse it
// and a save sets it aside.
StoredFile<Prefs> read_prefs_file(const std::string& path) {
  auto stored = read_stored_file<Prefs>(path, kPrefsMaxBytes, read_prefs_text);
  if (!stored) return {StoredFileState::unparsable, {}};
  return std::move(*stored);
}

void force_local_ollama(AiProviderConfig& p) {
  p.apiKey = "ollama";
  p.baseUrl = kLocalOllamaBaseUrl;
}

// The stored record with the built-in providers merged in and blank keys filled from
// the key store (when given).
Prefs complete_prefs(Prefs stored, KeyStore* keys) {
  Prefs prefs = merge_default_providers(std::move(stored));
  for (auto& p : prefs.aiProviders) {
    if (p.id == "ollama") {
      force_local_ollama(p);
      continue;
    }
    // A key still in the file (written before the key store held it) is used as is.
    if (!trim_white_space(p.apiKey).empty() || !keys) continue;
    auto secret = keys->read(key_service_name(p.id), kKeyAccount);
    if (!secret || !*secret || !is_valid_utf8(**secret)) continue;
    std::string key = trim_white_space(**secret);
    if (!key.empty()) p.apiKey = std::move(key);
  }
  return prefs;
}

}  // namespace

std::string key_service_name(const std::string& provider_id) {
  return std::string(kBundleId) + ".ai." + provider_id;
}

std::optional<Prefs> load_prefs(KeyStore* keys) {
  auto path = app_data_file(kPrefsFile);
  if (!path) return std::nullopt;
  auto stored = read_prefs_file(*path);
  if (stored.state != StoredFileState::parsed) return std::nullopt;
  return complete_prefs(std::move(stored.value), keys);
}

std::optional<Prefs> load_prefs(const AppContext& ctx) {
  return load_prefs(ctx.keys.get());
}

Prefs load_prefs_or_default(const AppContext& ctx) {
  auto prefs = load_prefs(ctx);
  return prefs ? std::move(*prefs) : default_prefs();
}

Result<Prefs> load_prefs_for_removal(std::string_view job) {
  auto path = app_data_file(kPrefsFile);
  if (!path) return default_prefs();
  auto stored = read_prefs_file(*path);
  if (stored.state == StoredFileState::missing) return default_prefs();
  if (stored.state == StoredFileState::unparsable) {
    log_backend("error", "prefs", "Preferences file is unreadable; removal job refused",
                Json{{"job", std::string(job)}});
    return fail(kPrefsUnreadableForRemoval);
  }
  return complete_prefs(std::move(stored.value), nullptr);
}

Result<Prefs> save_prefs(const Prefs& input, KeyStore* keys) {
  Prefs saved = merge_default_providers(input);
  for (auto& p : saved.aiProviders) {
    if (p.id == "ollama") {
      force_local_ollama(p);
      continue;
    }
    if (trim_white_space(p.apiKey).empty()) continue;
    Status stored = keys ? keys->write(key_service_name(p.id), kKeyAccount, p.apiKey)
                         : Status(fail(kNotAvailableHere));
    if (!stored) return fail("Keychain 写入失败: " + stored.error());
    p.apiKey.clear();
  }
  auto dir = app_data_dir();
  if (!dir) return fail(dir.error());
  if (auto made = create_dirs(*dir); !made) return fail(made.error());
  auto path = app_data_file(kPrefsFile);
  if (!path) return fail(path.error());
  // The user's exclusions and providers are never silently replaced: a file we cannot
  // read is kept aside before the new one takes its name.
  if (read_prefs_file(*path).state == StoredFileState::unparsable) {
    if (auto aside = set_unreadable_aside(*path, "prefs"); !aside) return fail(aside.error());
  }
  if (auto written = write_file_atomic(*path, to_pretty(prefs_to_json(saved))); !written)
    return fail(written.error());
  return saved;
}

std::optional<Prefs> cached_prefs(const AppState& state) {
  auto held = state.prefs_cache->get();
  if (!held) return std::nullopt;
  return *held;
}

void set_cached_prefs(AppState& state, const Prefs& prefs) {
  auto copy = std::make_shared<const Prefs>(prefs);
  state.prefs_cache->update([&](std::shared_ptr<const Prefs>& held) { held = std::move(copy); });
}

}  // namespace pt
