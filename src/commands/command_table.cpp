/*
 * Binds each command name to the function that carries it out, together with a run mode and a
 * text. The names are the handlers' names without their cmd_ prefix, so "plan_deep_clean" leads to
 * cmd_plan_deep_clean. Rows marked Spawned carry a text saying that this particular task failed,
 * worded for the user. The table holds data only: reading arguments, access gates and the work
 * itself stay in the handlers.
 */
#include "commands/command_handlers.hpp"
#include "lib/dispatcher.hpp"

namespace pt {

// The table is a function-local static: it is built on the first call, which C++ makes
// thread-safe, and the returned reference stays valid for later calls without copying. Nothing
// depends on the initialisation order of other source files. Since the handlers share one
// signature, the compiler accepts a row that pairs a name with the wrong function, so name and
// handler must be matched by eye when a row is added or copied. The mode is chosen per row, not
// per family: plan_system_optimization is InPlace while plan_deep_system_optimization is Spawned
// with its own failure text.
const std::vector<CommandSpec>& command_table() {
  // One command per line, however long, so the table reads as a table.
  // clang-format off
  static const std::vector<CommandSpec> table = {
      {"get_prefs", RunMode::InPlace, "", cmd_get_prefs},
      {"set_prefs", RunMode::InPlace, "", cmd_set_prefs},
      {"log_frontend", RunMode::InPlace, "", cmd_log_frontend},
      {"get_log_directory", RunMode::InPlace, "", cmd_get_log_directory},
      {"export_log_for_date", RunMode::InPlace, "", cmd_export_log_for_date},
      {"check_permissions", RunMode::InPlace, "", cmd_check_permissions},
      {"get_app_snapshot", RunMode::InPlace, "", cmd_get_app_snapshot},
      {"open_system_settings", RunMode::InPlace, "", cmd_open_system_settings},
      {"prepare_problem_report", RunMode::InPlace, "", cmd_prepare_problem_report},
      {"reveal_in_finder", RunMode::InPlace, "", cmd_reveal_in_finder},
      {"start_scan", RunMode::InPlace, "", cmd_start_scan},
      {"cancel_scan", RunMode::InPlace, "", cmd_cancel_scan},
      {"get_scan_results", RunMode::InPlace, "", cmd_get_scan_results},
      {"export_scan_result", RunMode::InPlace, "", cmd_export_scan_result},
      {"clean_items", RunMode::InPlace, "", cmd_clean_items},
      {"plan_deep_clean", RunMode::Spawned, "深度清理计划生成失败", cmd_plan_deep_clean},
      {"execute_deep_clean_plan", RunMode::Spawned, "深度清理失败", cmd_execute_deep_clean_plan},
      {"get_clean_history", RunMode::InPlace, "", cmd_get_clean_history},
      {"export_clean_history_report", RunMode::InPlace, "", cmd_export_clean_history_report},
      {"list_installed_apps", RunMode::Spawned, "应用列表加载失败", cmd_list_installed_apps},
      {"plan_uninstall_app", RunMode::Spawned, "卸载计划生成失败", cmd_plan_uninstall_app},
      {"execute_uninstall_plan", RunMode::Spawned, "卸载应用失败", cmd_execute_uninstall_plan},
      {"analyze_scan_with_ai", RunMode::Spawned, "AI 分析任务执行失败", cmd_analyze_scan_with_ai},
      {"get_ai_analysis_result", RunMode::InPlace, "", cmd_get_ai_analysis_result},
      {"get_ai_analysis_status", RunMode::InPlace, "", cmd_get_ai_analysis_status},
      {"analyze_clean_item_with_ai", RunMode::Spawned, "AI 单项评价任务执行失败", cmd_analyze_clean_item_with_ai},
      {"get_ai_item_analysis_result", RunMode::InPlace, "", cmd_get_ai_item_analysis_result},
      {"analyze_deep_clean_item_with_ai", RunMode::Spawned, "一键清理 AI 单项评价任务执行失败", cmd_analyze_deep_clean_item_with_ai},
      {"get_deep_clean_item_analysis_result", RunMode::InPlace, "", cmd_get_deep_clean_item_analysis_result},
      {"record_ai_feedback", RunMode::InPlace, "", cmd_record_ai_feedback},
      {"get_ai_feedback_summary", RunMode::InPlace, "", cmd_get_ai_feedback_summary},
      {"test_ai_provider", RunMode::Spawned, "AI 测试任务执行失败", cmd_test_ai_provider},
      {"fetch_ai_models", RunMode::Spawned, "模型列表任务执行失败", cmd_fetch_ai_models},
      {"detect_ollama", RunMode::Spawned, "Ollama 检测任务执行失败", cmd_detect_ollama},
      {"list_ollama_models", RunMode::Spawned, "Ollama 模型列表任务执行失败", cmd_list_ollama_models},
      {"test_ollama_model", RunMode::Spawned, "Ollama 模型测试任务执行失败", cmd_test_ollama_model},
      {"plan_system_optimization", RunMode::InPlace, "", cmd_plan_system_optimization},
      {"plan_deep_system_optimization", RunMode::Spawned, "系统深度评估任务失败", cmd_plan_deep_system_optimization},
      {"execute_system_optimization", RunMode::Spawned, "系统优化执行任务失败", cmd_execute_system_optimization},
  };
  // clang-format on
  return table;
}

}  // namespace pt
