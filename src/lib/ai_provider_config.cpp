/*
 * Converts AI provider entries between JSON and the struct. The reader chooses an object or an
 * array path by the value's shape, and both fill the struct through one name table and one
 * index-to-member mapping, stopping at the first error. The same table decides whether a name is a
 * member, which the argument reader relies on before showing an error text that names it.
 */
#include "lib/ai_provider_config.hpp"

#include <algorithm>
#include <array>

#include "util/record_fields.hpp"

namespace pt {
namespace {

// The order is part of the format: position i must match case i in field_of, is element i of the
// array form, and sets which missing member is reported first.
constexpr std::array<const char*, 5> kFields = {"id", "name", "baseUrl", "apiKey", "model"};

// Index 4 and anything above it lands on model, so callers must keep the index below
// kFields.size().
std::string* field_of(AiProviderConfig& p, std::size_t index) {
  switch (index) {
    case 0:
      return &p.id;
    case 1:
      return &p.name;
    case 2:
      return &p.baseUrl;
    case 3:
      return &p.apiKey;
    default:
      return &p.model;
  }
}

Result<AiProviderConfig> read_from_object(const Json& value) {
  AiProviderConfig out;
  std::array<bool, kFields.size()> seen{};
  // Members are read in the order they appear, so a wrong type is reported before a
  // missing member, as the record reader of the page's arguments does.
  for (auto it = value.begin(); it != value.end(); ++it) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      // A name that matches no entry is skipped without its value being read.
      if (it.key() != kFields[i]) continue;
      if (seen[i]) return fail("duplicate field `" + it.key() + "`");
      auto text = read_string(it.value());
      if (!text) return fail(text.error());
      *field_of(out, i) = std::move(*text);
      seen[i] = true;
    }
  }
  // An empty object fails here on `id`, the first name not seen.
  for (std::size_t i = 0; i < kFields.size(); ++i)
    if (!seen[i]) return fail(std::string("missing field `") + kFields[i] + "`");
  return out;
}

Result<AiProviderConfig> read_from_array(const Json& value) {
  AiProviderConfig out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // With six texts, the first five are stored and i == 5 fails with "invalid length 6". Without
    // this stop the sixth would overwrite model through the default case.
    if (i == kFields.size())
      return fail("invalid length " + std::to_string(value.size()) +
                  ", expected fewer elements in array");
    auto text = read_string(value[i]);
    if (!text) return fail(text.error());
    *field_of(out, i) = std::move(*text);
  }
  if (value.size() < kFields.size())
    return fail("invalid length " + std::to_string(value.size()) +
                ", expected struct AiProviderConfig with 5 elements");
  return out;
}

}  // namespace

Result<AiProviderConfig> read_ai_provider_config(const Json& value) {
  if (value.is_object()) return read_from_object(value);
  if (value.is_array()) return read_from_array(value);
  return fail(invalid_type(value, "struct AiProviderConfig"));
}

Result<std::vector<AiProviderConfig>> read_ai_provider_configs(const Json& value) {
  return read_list(value, read_ai_provider_config);
}

bool is_ai_provider_config_member(std::string_view name) {
  return std::find(kFields.begin(), kFields.end(), name) != kFields.end();
}

// Empty members are written too, because the reader refuses an object that lacks one.
Json ai_provider_config_to_json(const AiProviderConfig& p) {
  Json out = Json::object();
  out["id"] = p.id;
  out["name"] = p.name;
  out["baseUrl"] = p.baseUrl;
  out["apiKey"] = p.apiKey;
  out["model"] = p.model;
  return out;
}

Json ai_provider_configs_to_json(const std::vector<AiProviderConfig>& providers) {
  return list_to_json(providers, ai_provider_config_to_json);
}

}  // namespace pt
