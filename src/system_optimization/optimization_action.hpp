#pragma once
// The built-in table of the 23 maintenance actions. Its order is the order in which a
// run evaluates them and the order of the tasks in every result.
#include <span>
#include <string_view>

namespace pt {

struct OptimizationAction {
  std::string_view id;
  std::string_view title;
  std::string_view description;
  std::string_view category;  // maintenance, performance, storage, permissions, startup
  std::string_view risk;      // low, medium, disabled
  bool requires_sudo = false;
  bool executable = false;
};

std::span<const OptimizationAction> optimization_actions();

}  // namespace pt
