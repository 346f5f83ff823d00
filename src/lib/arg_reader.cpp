#include "lib/arg_reader.hpp"

#include <cctype>

#include "lib/ai_provider_config.hpp"
#include "lib/prefs.hpp"
#include "util/record_reader.hpp"

namespace pt {
namespace {

// Commands whose arguments may hold an API key: a reader's reason can quote the input
// ("last read: '...'", "invalid type: string \"...\""), so only reasons that quote
// none of it are shown.
bool carries_secrets(std::string_view command) {
  return command == "set_prefs" || command == "test_ai_provider" || command == "fetch_ai_models";
}

bool is_member_name(std::string_view name) {
  return is_prefs_member(name) || is_ai_provider_config_member(name);
}

// "" or ", expected ...": the program's own description of what it wanted.
bool is_expectation(std::string_view tail) {
  return tail.empty() || tail.starts_with(", expected ");
}

// "missing field `x`", "duplicate field `x`", "unknown field `x`, expected ..." naming
// one of the records' own members (a name the caller made up could be anything), and
// "invalid length n, expected ...", which counts elements. Every other reason (invalid
// type or value, the JSON reader's "last read") may quote a value.
bool quotes_no_input(std::string_view reason) {
  for (std::string_view form : {"missing field `", "duplicate field `", "unknown field `"}) {
    if (!reason.starts_with(form)) continue;
    std::string_view rest = reason.substr(form.size());
    auto end = rest.find('`');
    return end != std::string_view::npos && is_member_name(rest.substr(0, end)) &&
           is_expectation(rest.substr(end + 1));
  }
  constexpr std::string_view kLength = "invalid length ";
  if (!reason.starts_with(kLength)) return false;
  std::string_view rest = reason.substr(kLength.size());
  std::size_t digits = 0;
  while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
  return digits > 0 && !rest.substr(digits).empty() && is_expectation(rest.substr(digits));
}

constexpr const char* kWithheldReason =
    "the value could not be read (details withheld: it may hold a secret)";

}  // namespace

ArgReader::ArgReader(std::string command, Json args)
    : command_(std::move(command)), args_(std::move(args)) {
  if (!args_.is_object()) {
    payload_error_ = JsonParseError{invalid_type(args_, "a map of named arguments"), {}};
  }
}

ArgReader::ArgReader(std::string command, JsonParseError payload_error)
    : command_(std::move(command)), payload_error_(std::move(payload_error)) {}

std::string ArgReader::invalid(const std::string& key, const std::string& reason) const {
  bool withheld = carries_secrets(command_) && !quotes_no_input(reason);
  return invalid_args_text(key, withheld ? kWithheldReason : reason);
}

std::string ArgReader::invalid_args_text(const std::string& key, const std::string& reason) const {
  return "invalid args `" + key + "` for command `" + command_ + "`: " + reason;
}

Result<const Json*> ArgReader::lookup(const std::string& key, bool required) {
  if (payload_error_) {
    // A fault inside one member belongs to that member; a broken payload to the first
    // argument read.
    if (payload_error_->top_key.empty() || payload_error_->top_key == key)
      return fail(invalid(key, payload_error_->message));
  }
  auto it = args_.is_object() ? args_.find(key) : args_.end();
  if (!args_.is_object() || it == args_.end()) {
    if (!required) return static_cast<const Json*>(nullptr);
    // Quotes nothing from the input, so every command keeps this text.
    return fail(invalid_args_text(key, "command " + command_ + " missing required key " + key));
  }
  // A null for a required argument reaches its reader, which refuses it.
  return &*it;
}

Result<std::string> ArgReader::required_text(const std::string& key) {
  return required<std::string>(key, read_string);
}

Result<std::optional<std::string>> ArgReader::optional_text(const std::string& key) {
  return optional<std::string>(key, read_string);
}

Result<Json> ArgReader::required_value(const std::string& key) {
  auto v = lookup(key, true);
  if (!v) return fail(v.error());
  return **v;
}

}  // namespace pt
