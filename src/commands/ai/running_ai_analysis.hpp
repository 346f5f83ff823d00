#pragma once
// Which scans' background AI analysis is still running: marked before the worker is
// handed to the pool and cleared when it has returned, so the page can tell an answer
// that is still coming from an analysis that never ran.
#include <memory>
#include <set>
#include <string>

#include "state/app_state.hpp"
#include "state/guarded.hpp"

namespace pt {

using RunningAiAnalyses = Guarded<std::set<std::string>>;

// Marks the scan's analysis as running for as long as it lives.
class RunningAiAnalysis {
 public:
  RunningAiAnalysis(std::shared_ptr<RunningAiAnalyses> running, std::string scan_id);
  RunningAiAnalysis(const RunningAiAnalysis&) = delete;
  RunningAiAnalysis& operator=(const RunningAiAnalysis&) = delete;
  ~RunningAiAnalysis();

 private:
  std::shared_ptr<RunningAiAnalyses> running_;
  std::string scan_id_;
};

// False for an unknown scan id.
bool is_ai_analysis_running(const AppState& state, const std::string& scan_id);

}  // namespace pt
