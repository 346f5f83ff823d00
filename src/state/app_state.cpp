/*
 * Gives every field of the shared state the same report callback, tagged with the field's own
 * name.
 */
#include "state/app_state.hpp"

namespace pt {
namespace {

template <class T>
void name_reports(Guarded<T>& field, std::string_view name, const StatePoisonReport& report) {
  // The closure copies the callback but keeps only a view of the name, so the name's characters
  // must outlive the field; the string literals passed below do.
  field.set_poison_report([report, name](std::exception_ptr error) { report(name, error); });
}

}  // namespace

AppState::AppState(const StatePoisonReport& report) {
  name_reports(*scan_results, "scan_results", report);
  name_reports(*scan_jobs, "scan_jobs", report);
  name_reports(*deep_clean_plans, "deep_clean_plans", report);
  name_reports(*last_deep_clean_plan, "last_deep_clean_plan", report);
  name_reports(*ai_analyses, "ai_analyses", report);
  name_reports(*item_analyses, "item_analyses", report);
  name_reports(*deep_clean_item_analyses, "deep_clean_item_analyses", report);
  name_reports(*running_ai_analyses, "running_ai_analyses", report);
  name_reports(*prefs_cache, "prefs_cache", report);
}

}  // namespace pt
