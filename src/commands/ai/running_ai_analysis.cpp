/*
 * Keeps a scan id in a shared set for the lifetime of an object, and answers whether an id is in
 * that set.
 */
#include "commands/ai/running_ai_analysis.hpp"

namespace pt {

RunningAiAnalysis::RunningAiAnalysis(std::shared_ptr<RunningAiAnalyses> running,
                                     std::string scan_id)
    : running_(std::move(running)), scan_id_(std::move(scan_id)) {
  running_->update([&](auto& ids) { ids.insert(scan_id_); });
}

RunningAiAnalysis::~RunningAiAnalysis() {
  // An exception leaving a destructor would end the program, so it is swallowed here.
  try {
    running_->update([&](auto& ids) { ids.erase(scan_id_); });
  } catch (...) {
  }
}

bool is_ai_analysis_running(const AppState& state, const std::string& scan_id) {
  bool running = false;
  state.running_ai_analyses->read([&](const auto& ids) { running = ids.contains(scan_id); });
  return running;
}

}  // namespace pt
