// Only a general change that throws may leave a value half-made, so only it poisons;
// the poisoning is reported once and the value then answers no more.
#include "state/guarded.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "util/exception_text.hpp"

namespace pt {
namespace {

using Store = Guarded<std::map<std::string, int>>;

struct Reports {
  std::vector<std::string> texts;
  PoisonReport hook() {
    return [this](std::exception_ptr error) { texts.push_back(exception_text(error)); };
  }
};

TEST(Guarded, ReadersAndOneStepChangesThatThrowLeaveTheValueUsable) {
  const std::vector<std::pair<const char*, std::function<void(Store&)>>> throwing = {
      {"read", [](Store& s) { (void)s.read([](const auto&) { throw std::runtime_error("r"); }); }},
      {"update",
       [](Store& s) {
         (void)s.update([](auto& map) {
           (void)map.at("absent");  // throws before anything changed
         });
       }},
  };
  for (const auto& [name, act] : throwing) {
    SCOPED_TRACE(name);
    Store store(std::map<std::string, int>{{"a", 1}});
    Reports reports;
    store.set_poison_report(reports.hook());
    EXPECT_ANY_THROW(act(store));
    EXPECT_FALSE(store.poisoned());
    EXPECT_TRUE(store.update([](auto& map) { map["b"] = 2; }));
    EXPECT_EQ(store.get(), (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    EXPECT_TRUE(reports.texts.empty());
  }
}

TEST(Guarded, AGeneralChangeThatThrowsPoisonsOnceAndIsReportedOnce) {
  Store store(std::map<std::string, int>{{"a", 1}});
  Reports reports;
  store.set_poison_report(reports.hook());
  EXPECT_THROW((void)store.with([](auto& map) {
    map["half"] = 0;
    throw std::runtime_error("change broke");
  }),
               std::runtime_error);
  EXPECT_TRUE(store.poisoned());
  EXPECT_EQ(reports.texts, std::vector<std::string>{"change broke"});

  // Every later access answers false without running its body, and reports nothing more.
  bool ran = false;
  EXPECT_FALSE(store.with([&](auto&) { ran = true; }));
  EXPECT_FALSE(store.update([&](auto&) { ran = true; }));
  EXPECT_FALSE(store.read([&](const auto&) { ran = true; }));
  EXPECT_FALSE(store.get());
  EXPECT_FALSE(ran);
  EXPECT_EQ(reports.texts.size(), 1u);
}

}  // namespace
}  // namespace pt
