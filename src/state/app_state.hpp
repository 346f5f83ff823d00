#pragma once
// The shared state of the running program: nine fields, each behind its own lock.
// Values are copied out under the lock and used after it is released; no code holds
// two of these locks at once.
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "state/guarded.hpp"

namespace pt {

struct ScanResult;
struct DeepCleanPlan;
struct AiAnalysisResult;
struct AiItemAnalysisResult;
struct Prefs;

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

struct AppState {
  std::shared_ptr<Guarded<std::map<std::string, std::shared_ptr<const ScanResult>>>> scan_results =
      std::make_shared<Guarded<std::map<std::string, std::shared_ptr<const ScanResult>>>>();
  std::shared_ptr<Guarded<std::map<std::string, CancelFlag>>> scan_jobs =
      std::make_shared<Guarded<std::map<std::string, CancelFlag>>>();
  std::shared_ptr<Guarded<std::map<std::string, std::shared_ptr<const DeepCleanPlan>>>>
      deep_clean_plans =
          std::make_shared<Guarded<std::map<std::string, std::shared_ptr<const DeepCleanPlan>>>>();
  // The one-click plan answered last: what the user was shown, and the only plan whose
  // Trash entries an execution removes.
  std::shared_ptr<Guarded<std::shared_ptr<const DeepCleanPlan>>> last_deep_clean_plan =
      std::make_shared<Guarded<std::shared_ptr<const DeepCleanPlan>>>();
  std::shared_ptr<Guarded<std::map<std::string, std::shared_ptr<const AiAnalysisResult>>>>
      ai_analyses = std::make_shared<
          Guarded<std::map<std::string, std::shared_ptr<const AiAnalysisResult>>>>();
  // Key: "scanId:itemId".
  std::shared_ptr<Guarded<std::map<std::string, std::shared_ptr<const AiItemAnalysisResult>>>>
      item_analyses = std::make_shared<
          Guarded<std::map<std::string, std::shared_ptr<const AiItemAnalysisResult>>>>();
  // Key: "planId:itemId".
  std::shared_ptr<Guarded<std::map<std::string, std::shared_ptr<const AiItemAnalysisResult>>>>
      deep_clean_item_analyses = std::make_shared<
          Guarded<std::map<std::string, std::shared_ptr<const AiItemAnalysisResult>>>>();
  // Scan ids whose background AI analysis has not ended yet.
  std::shared_ptr<Guarded<std::set<std::string>>> running_ai_analyses =
      std::make_shared<Guarded<std::set<std::string>>>();
  // Starts as the built-in defaults (set at start-up); refreshed by the snapshot and
  // by saving preferences.
  std::shared_ptr<Guarded<std::shared_ptr<const Prefs>>> prefs_cache =
      std::make_shared<Guarded<std::shared_ptr<const Prefs>>>();
};

}  // namespace pt
