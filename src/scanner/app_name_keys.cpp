/*
 * Reduces names to comparable keys and collects them without duplicates; passing an existing key
 * through again leaves it unchanged.
 */
#include "scanner/app_name_keys.hpp"

#include <algorithm>

#include "util/text.hpp"

namespace pt {

std::string app_name_key(std::string_view name) {
  // The suffix must go while its dot is still there: "Foo 2.app.app" gives "foo2", but "Foo.APP"
  // gives "fooapp".
  std::string t = trim_white_space(name);
  while (t.size() >= 4 && t.compare(t.size() - 4, 4, ".app") == 0) t.resize(t.size() - 4);
  std::string key;
  for (unsigned char c : t) {
    if (c >= 'A' && c <= 'Z')
      key += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      key += static_cast<char>(c);
  }
  return key;
}

void push_app_name_key(std::vector<std::string>& keys, std::string_view name) {
  std::string key = app_name_key(name);
  if (key.empty() || std::find(keys.begin(), keys.end(), key) != keys.end()) return;
  keys.push_back(std::move(key));
}

}  // namespace pt
