// Readers and one-step changes that throw leave the value whole and the lock free.
#include "state/guarded.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace pt {
namespace {

using Store = Guarded<std::map<std::string, int>>;

TEST(Guarded, ReadersAndOneStepChangesThatThrowLeaveTheValueUsable) {
  const std::vector<std::pair<const char*, std::function<void(Store&)>>> throwing = {
      {"read", [](Store& s) { s.read([](const auto&) { throw std::runtime_error("r"); }); }},
      {"update",
       [](Store& s) {
         s.update([](auto& map) {
           (void)map.at("absent");  // throws before anything changed
         });
       }},
  };
  for (const auto& [name, act] : throwing) {
    SCOPED_TRACE(name);
    Store store(std::map<std::string, int>{{"a", 1}});
    EXPECT_ANY_THROW(act(store));
    store.update([](auto& map) { map["b"] = 2; });
    EXPECT_EQ(store.get(), (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
  }
}

}  // namespace
}  // namespace pt
