#pragma once
// Records that may also be given as a JSON array of their field values in
// declaration order.
#include <string>
#include <vector>

#include "util/json.hpp"

namespace pt {

// An object is answered as it is; an array becomes the object of `keys` with its
// elements. The array needs at least `required` elements (the fields without a
// default) and at most one per key: "invalid length 2, expected struct X with 4
// elements". Anything else is a type error naming `expected` ("struct X").
Result<Json> record_as_object(const Json& value, const std::string& expected,
                              const std::vector<std::string>& keys, std::size_t required);

}  // namespace pt
