/*
 * Builds the report from inputs, facts, tasks and diagnostics, and turns it into JSON. Limits
 * checked on the inputs and tasks that need attention both become suggestions of one shape, which
 * report_suggestions joins and clears of repeated ids. The caller passes that list to
 * build_optimization_report, which counts task statuses, scores the result and moves the parts
 * into place; write_optimization_report then only reads it. No state is kept between calls, and
 * apart from the random report id the results follow from the arguments.
 */
#include "system_assessment/optimization_report.hpp"

#include <algorithm>
#include <cstdio>
#include <set>

#include "system_optimization/maintenance_numbers.hpp"
#include "util/ids.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

// The number of actions that counts as full coverage. It is written out here and not read from the
// action table, so the two have to be changed together.
constexpr std::uint64_t kActionCount = 23;
constexpr std::uint64_t kDeveloperCacheLimit = 5368709120;  // 5 GiB
constexpr std::uint64_t kHiddenSpaceLimit = 10737418240;    // 10 GiB
constexpr std::uint64_t kLongUptimeSeconds = 1209600;       // 14 days

// No decimals, an exact half to the even neighbour: 86.5 -> "86".
std::string whole_percent(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", value);
  return buf;
}

// Fixes the last two flags to not executable and protected: a recommendation only points to a
// page, a setting or advice, and executable suggestions come from tasks alone.
OptimizationSuggestion recommendation(const char* id, const char* title, const char* description,
                                      const char* category, const char* severity,
                                      std::string evidence, const char* action_kind,
                                      std::optional<std::string> target, const char* label) {
  return make_suggestion(id, title, description, category, severity, {std::move(evidence)},
                         action_kind, std::move(target), std::string(label), false, true);
}

std::uint64_t count_status(const std::vector<OptimizationTask>& tasks, const char* status) {
  return static_cast<std::uint64_t>(
      std::count_if(tasks.begin(), tasks.end(),
                    [status](const OptimizationTask& t) { return t.status == status; }));
}

}  // namespace

// The braces fill OptimizationSuggestion by position, so this order must follow the struct's
// member order. Several neighbours are plain strings, and swapping two of them would still compile
// and put, say, the category under severity.
OptimizationSuggestion make_suggestion(std::string id, std::string title, std::string description,
                                       std::string category, std::string severity,
                                       std::vector<std::string> evidence, std::string action_kind,
                                       std::optional<std::string> target,
                                       std::optional<std::string> default_action_label,
                                       bool executable, bool is_protected) {
  return OptimizationSuggestion{std::move(id),
                                std::move(title),
                                std::move(description),
                                std::move(category),
                                std::move(severity),
                                std::move(evidence),
                                std::move(action_kind),
                                std::move(target),
                                std::move(default_action_label),
                                executable,
                                is_protected};
}

std::vector<OptimizationSuggestion> build_recommendations(const OptimizationInputs& in) {
  std::vector<OptimizationSuggestion> out;
  // Comparisons with NaN are false, so an unknown percentage triggers nothing.
  if (in.diskUsedPercent >= 80.0)
    out.push_back(recommendation("disk-pressure", "磁盘空间压力",
                                 "磁盘使用率偏高，建议先审查一键清理中的缓存、安装器产物和废纸篓。",
                                 "storage", in.diskUsedPercent >= 90.0 ? "critical" : "warning",
                                 "磁盘已使用 " + whole_percent(in.diskUsedPercent) + "%", "route",
                                 "presets", "查看一键清理"));
  if (in.fullDiskAccessMissing)
    out.push_back(recommendation("full-disk-access", "需要完整磁盘访问权限",
                                 "缺少完整磁盘访问权限会让扫描、隐藏空间分析和清理建议不完整。",
                                 "permissions", "warning", "Full Disk Access 未授权",
                                 "system-settings", "full-disk-access", "打开系统设置"));
  if (in.developerCacheBytes >= kDeveloperCacheLimit)
    out.push_back(recommendation(
        "developer-cache", "开发缓存占用偏高",
        "Xcode、Homebrew、包管理器或容器缓存较大，建议进入一键清理逐项审查。", "developer",
        "warning", "开发相关缓存约 " + format_size_mb_gb(in.developerCacheBytes), "route",
        "presets", "审查开发缓存"));
  if (in.memoryUsedPercent >= 85.0)
    out.push_back(recommendation("memory-pressure", "内存压力偏高",
                                 "当前内存使用率较高，建议关闭长期不用的大型应用，或稍后重启系统。",
                                 "performance", "warning",
                                 "内存已使用 " + whole_percent(in.memoryUsedPercent) + "%",
                                 "manual", std::nullopt, "查看建议"));
  if (in.hiddenSpaceBytes >= kHiddenSpaceLimit)
    out.push_back(recommendation(
        "hidden-space", "隐藏空间线索较多",
        "概览页发现了较大的备份、旧下载、开发数据或缓存线索，建议先查看明细再决定是否清理。",
        "storage", "warning", "隐藏空间线索约 " + format_size_mb_gb(in.hiddenSpaceBytes), "route",
        "overview", "查看概览线索"));
  // Whole days, with the remainder cut off: the limit of 1209600 seconds prints as 14, and so does
  // 1295999, one second short of 15 days.
  if (in.uptimeSeconds >= kLongUptimeSeconds)
    out.push_back(recommendation(
        "long-uptime", "系统运行时间较长",
        "系统已连续运行较长时间。若最近出现卡顿、内存压力或后台异常，建议安排一次重启。",
        "maintenance", "warning",
        "已连续运行约 " + std::to_string(in.uptimeSeconds / 86400) + " 天", "manual", std::nullopt,
        "查看建议"));
  return out;
}

std::vector<OptimizationSuggestion> suggestions_from_tasks(
    const std::vector<OptimizationTask>& tasks) {
  std::vector<OptimizationSuggestion> out;
  for (const auto& t : tasks) {
    // A task marked "applied", or with any other status, yields no suggestion.
    if (t.status != "failed" && t.status != "warning" && t.status != "wouldApply") continue;
    // The task's id is used twice, as the suggestion's own id for the later duplicate check and as
    // its target. The fields are copied, since the report still needs the tasks themselves.
    out.push_back(make_suggestion(t.id, t.title, t.description, t.category, t.severity, t.evidence,
                                  t.executable ? "execute" : "manual", t.id,
                                  std::string(t.executable ? "执行优化" : "查看详情"), t.executable,
                                  t.is_protected));
  }
  return out;
}

void dedupe_suggestions(std::vector<OptimizationSuggestion>& suggestions) {
  std::set<std::string> seen;
  // insert gives false in second when the id is already there, so of the ids a, b, a the last is
  // erased and the others keep their order. The set is captured by reference because the algorithm
  // may copy the predicate, and copies with sets of their own could miss repeats.
  std::erase_if(suggestions,
                [&seen](const OptimizationSuggestion& s) { return !seen.insert(s.id).second; });
}

std::vector<OptimizationSuggestion> report_suggestions(const OptimizationInputs& inputs,
                                                       const std::vector<OptimizationTask>& tasks) {
  // Recommendations go first because the duplicate check keeps the earliest entry: a task with the
  // id "disk-pressure" would give way to the recommendation of that name.
  auto suggestions = build_recommendations(inputs);
  auto from_tasks = suggestions_from_tasks(tasks);
  suggestions.insert(suggestions.end(), std::make_move_iterator(from_tasks.begin()),
                     std::make_move_iterator(from_tasks.end()));
  dedupe_suggestions(suggestions);
  return suggestions;
}

std::uint8_t optimization_score(std::uint64_t warnings_and_failures, std::uint64_t would_apply,
                                std::uint64_t suggestions) {
  // Signed and wide, then clamped, so a longer action table can never wrap the score
  // around. Counts beyond 100 cannot lower it further.
  auto weight = [](std::uint64_t n) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(n, 100));
  };
  // Two warnings or failures, three wouldApply and seven suggestions give 100 - 16 - 6 - 10 = 68.
  // A task that needs attention can weigh twice, by its status and through its suggestion: a
  // single failed task with no other suggestion gives 100 - 8 - 2 = 90.
  std::int64_t score = 100 - 8 * weight(warnings_and_failures) - 2 * weight(would_apply) -
                       2 * weight(std::min<std::uint64_t>(suggestions, 5));
  // Clamping comes before the narrowing cast: -12 cast straight to eight bits would read as 244.
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(score, 0, 100));
}

SystemOptimizationReport build_optimization_report(SystemHealthFacts health,
                                                   std::vector<OptimizationTask> tasks,
                                                   std::vector<PerformanceDiagnostic> diagnostics,
                                                   std::vector<OptimizationSuggestion> suggestions,
                                                   bool dry_run,
                                                   std::chrono::system_clock::time_point now) {
  // The counts and sizes are taken here, before the moves further down empty tasks and
  // suggestions.
  std::uint64_t w = count_status(tasks, "warning");
  std::uint64_t f = count_status(tasks, "failed");
  std::uint64_t a = count_status(tasks, "wouldApply");
  std::uint64_t p = count_status(tasks, "applied");
  std::uint64_t t = tasks.size();
  std::uint64_t s = suggestions.size();

  SystemOptimizationReport report;
  report.id = uuid_v4();
  report.collectedAt = rfc3339_utc(now);
  report.score = optimization_score(w + f, a, s);
  report.summary =
      dry_run ? "Zorv 兼容检测完成：" + std::to_string(t) + " 项 action，" + std::to_string(a) +
                    " 项可执行优化，" + std::to_string(w + f) + " 项需要审查。"
              : "系统优化执行完成：" + std::to_string(p) + " 项已执行，" + std::to_string(w + f) +
                    " 项需要审查，生成 " + std::to_string(s) + " 条建议。";
  // Counts suggestions, not troubled tasks, so a disk recommendation adds to it as well.
  report.issueCount = s;
  // A run-time object: keys in byte order.
  report.summaryMetrics["appliedCount"] = p;
  report.summaryMetrics["failedCount"] = f;
  report.summaryMetrics["taskCount"] = t;
  report.summaryMetrics["warningCount"] = w;
  report.summaryMetrics["wouldApplyCount"] = a;
  // Five tasks give 500 / 23, about 21.7, and 23 tasks give 100. Both sides are cast to double
  // because whole-number division would drop the fraction.
  report.summaryMetrics["zorvActionCoveragePercent"] =
      static_cast<double>(t) * 100.0 / static_cast<double>(kActionCount);
  report.suggestions = std::move(suggestions);
  report.health = std::move(health);
  report.tasks = std::move(tasks);
  report.diagnostics = std::move(diagnostics);
  report.dryRun = dry_run;
  return report;
}

Json optimization_suggestion_to_json(const OptimizationSuggestion& s) {
  Json out = Json::object();
  out["id"] = s.id;
  out["title"] = s.title;
  out["description"] = s.description;
  out["category"] = s.category;
  out["severity"] = s.severity;
  out["evidence"] = s.evidence;
  out["actionKind"] = s.actionKind;
  // An absent value is written as null, so the key is present in each suggestion.
  out["target"] = s.target ? Json(*s.target) : Json(nullptr);
  out["defaultActionLabel"] = s.defaultActionLabel ? Json(*s.defaultActionLabel) : Json(nullptr);
  out["executable"] = s.executable;
  out["protected"] = s.is_protected;
  return out;
}

// A constant block that takes nothing from the report; what a given run covered is in
// zorvActionCoveragePercent instead.
Json write_zorv_compatibility() {
  Json out = Json::object();
  out["expectedActionCount"] = kActionCount;
  out["implementedActionCount"] = kActionCount;
  out["missingActions"] = Json::array();
  out["extraActions"] = Json::array();
  out["actionCoveragePercent"] = 100.0;
  out["targetDeltaPercent"] = 2.0;
  return out;
}

// Leaves the report unchanged, so writing it twice gives the same id and time. The lists keep the
// order they have in the report.
Json write_optimization_report(const SystemOptimizationReport& r) {
  Json out = Json::object();
  out["id"] = r.id;
  out["collectedAt"] = r.collectedAt;
  out["score"] = r.score;
  out["summary"] = r.summary;
  out["issueCount"] = r.issueCount;
  Json suggestions = Json::array();
  for (const auto& s : r.suggestions) suggestions.push_back(optimization_suggestion_to_json(s));
  out["suggestions"] = std::move(suggestions);
  out["health"] = system_health_facts_to_json(r.health);
  Json tasks = Json::array();
  for (const auto& t : r.tasks) tasks.push_back(optimization_task_to_json(t));
  out["tasks"] = std::move(tasks);
  Json diagnostics = Json::array();
  for (const auto& d : r.diagnostics) diagnostics.push_back(performance_diagnostic_to_json(d));
  out["diagnostics"] = std::move(diagnostics);
  out["summaryMetrics"] = r.summaryMetrics;
  out["zorvCompatibility"] = write_zorv_compatibility();
  out["dryRun"] = r.dryRun;
  return out;
}

}  // namespace pt
