#pragma once
// Reads a command's named arguments with the bridge's texts:
// "invalid args `{key}` for command `{cmd}`: {reason}".
#include <functional>
#include <optional>
#include <string>

#include "util/json.hpp"

namespace pt {

class ArgReader {
 public:
  ArgReader(std::string command, Json args);
  // The argument payload could not be read as a JSON object; every read reports it.
  ArgReader(std::string command, JsonParseError payload_error);

  const std::string& command() const { return command_; }

  // Present and not null, read with `read` (a record's reader).
  template <class T>
  Result<T> required(const std::string& key, const std::function<Result<T>(const Json&)>& read) {
    auto v = lookup(key, true);
    if (!v) return fail(v.error());
    auto r = read(**v);
    if (!r) return fail(invalid(key, r.error()));
    return std::move(*r);
  }

  // Missing or null -> nullopt.
  template <class T>
  Result<std::optional<T>> optional(const std::string& key,
                                    const std::function<Result<T>(const Json&)>& read) {
    auto v = lookup(key, false);
    if (!v) return fail(v.error());
    if (!*v || (*v)->is_null()) return std::optional<T>();
    auto r = read(**v);
    if (!r) return fail(invalid(key, r.error()));
    return std::optional<T>(std::move(*r));
  }

  Result<std::string> required_text(const std::string& key);
  Result<std::optional<std::string>> optional_text(const std::string& key);
  // The raw value of a present, non-null argument.
  Result<Json> required_value(const std::string& key);

 private:
  // Present value, nullptr when absent and not required.
  Result<const Json*> lookup(const std::string& key, bool required);
  // The reason of a failed read; for commands whose arguments carry secrets, withheld
  // unless it quotes nothing of the input.
  std::string invalid(const std::string& key, const std::string& reason) const;
  std::string invalid_args_text(const std::string& key, const std::string& reason) const;

  std::string command_;
  Json args_;
  std::optional<JsonParseError> payload_error_;
};

}  // namespace pt
