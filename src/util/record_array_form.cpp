/*
 * Turns the array form of a record into its object form, so the member readers need to handle only
 * objects.
 */
#include "util/record_array_form.hpp"

#include "util/record_reader.hpp"

namespace pt {

Result<Json> record_as_object(const Json& value, const std::string& expected,
                              const std::vector<std::string>& keys, std::size_t required) {
  if (value.is_object()) return value;
  if (!value.is_array()) return fail(invalid_type(value, expected));
  if (value.size() < required || value.size() > keys.size())
    return fail("invalid length " + std::to_string(value.size()) + ", expected " + expected +
                " with " + std::to_string(keys.size()) + " elements");
  Json out = Json::object();
  // Keys beyond the array's end are left out, not set to null, so readers see those members as
  // missing.
  for (std::size_t i = 0; i < value.size(); ++i) out[keys[i]] = value[i];
  return out;
}

}  // namespace pt
