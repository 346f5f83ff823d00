/*
 * Declares the command handlers with one common signature, which lets the command table hold them
 * side by side as plain function references. A handler takes the shared app context and a reader
 * for its arguments, and gives back either the JSON answer or an error text. A new command needs
 * its declaration here, a definition and a row in the table; a row whose handler is declared but
 * never defined fails at link time.
 */
#pragma once
// One function per command of the bridge. Each reads its arguments first, in order,
// then runs its body.
#include "lib/app_context.hpp"
#include "lib/arg_reader.hpp"

namespace pt {

Result<Json> cmd_get_prefs(AppContext& ctx, ArgReader& args);
Result<Json> cmd_set_prefs(AppContext& ctx, ArgReader& args);
Result<Json> cmd_log_frontend(AppContext& ctx, ArgReader& args);
Result<Json> cmd_get_log_directory(AppContext& ctx, ArgReader& args);
Result<Json> cmd_export_log_for_date(AppContext& ctx, ArgReader& args);
Result<Json> cmd_check_permissions(AppContext& ctx, ArgReader& args);
Result<Json> cmd_get_app_snapshot(AppContext& ctx, ArgReader& args);
Result<Json> cmd_open_system_settings(AppContext& ctx, ArgReader& args);
Result<Json> cmd_prepare_problem_report(AppContext& ctx, ArgReader& args);
Result<Json> cmd_reveal_in_finder(AppContext& ctx, ArgReader& args);
Result<Json> cmd_start_scan(AppContext& ctx, ArgReader& args);
Result<Json> cmd_cancel_scan(AppContext& ctx, ArgReader& args);
Result<Json> cmd_get_scan_results(AppContext& ctx, ArgReader& args);
Result<Json> cmd_export_scan_result(AppContext& ctx, ArgReader& args);
Result<Json> cmd_clean_items(AppContext& ctx, ArgReader& args);
// Takes nothing from its arguments and falls back to default preferences when none can be loaded.
// Its answer becomes the plan shown last, which the execution below relies on for the Trash item.
Result<Json> cmd_plan_deep_clean(AppContext& ctx, ArgReader& args);
// Stricter than planning: preferences that cannot be loaded refuse the request instead of falling
// back to defaults, and the access gate is passed before any plan is built or item moved.
Result<Json> cmd_execute_deep_clean_plan(AppContext& ctx, ArgReader& args);
Result<Json> cmd_get_clean_history(AppContext& ctx, ArgReader& args);
// Needs both "entryId" and "outputPath"; a missing entry id is reported first.
Result<Json> cmd_export_clean_history_report(AppContext& ctx, ArgReader& args);
Result<Json> cmd_list_installed_apps(AppContext& ctx, ArgReader& args);
Result<Json> cmd_plan_uninstall_app(AppContext& ctx, ArgReader& args);
Result<Json> cmd_execute_uninstall_plan(AppContext& ctx, ArgReader& args);
Result<Json> cmd_analyze_scan_with_ai(AppContext& ctx, ArgReader& args);
Result<Json> cmd_get_ai_analysis_result(AppContext& ctx, ArgReader& args);
Result<Json> cmd_get_ai_analysis_status(AppContext& ctx, ArgReader& args);
Result<Json> cmd_analyze_clean_item_with_ai(AppContext& ctx, ArgReader& args);
Result<Json> cmd_get_ai_item_analysis_result(AppContext& ctx, ArgReader& args);
Result<Json> cmd_analyze_deep_clean_item_with_ai(AppContext& ctx, ArgReader& args);
Result<Json> cmd_get_deep_clean_item_analysis_result(AppContext& ctx, ArgReader& args);
Result<Json> cmd_record_ai_feedback(AppContext& ctx, ArgReader& args);
Result<Json> cmd_get_ai_feedback_summary(AppContext& ctx, ArgReader& args);
Result<Json> cmd_test_ai_provider(AppContext& ctx, ArgReader& args);
Result<Json> cmd_fetch_ai_models(AppContext& ctx, ArgReader& args);
Result<Json> cmd_detect_ollama(AppContext& ctx, ArgReader& args);
Result<Json> cmd_list_ollama_models(AppContext& ctx, ArgReader& args);
Result<Json> cmd_test_ollama_model(AppContext& ctx, ArgReader& args);
Result<Json> cmd_plan_system_optimization(AppContext& ctx, ArgReader& args);
Result<Json> cmd_plan_deep_system_optimization(AppContext& ctx, ArgReader& args);
Result<Json> cmd_execute_system_optimization(AppContext& ctx, ArgReader& args);

}  // namespace pt
