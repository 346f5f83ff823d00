// The four item verdict commands: a provider's verdict on one scan item or one
// one-click item, bounded by the item's safety facts and cached for the session, and
// the two cache reads. A failed or unusable answer gives (and caches) the local
// verdict; an error (nothing found, no provider) caches nothing.
#include <functional>

#include "ai/ai_chat_request.hpp"
#include "ai/ai_provider_selection.hpp"
#include "ai/feedback/ai_feedback_store.hpp"
#include "ai/item_verdict_prompt.hpp"
#include "ai/item_verdict_reply.hpp"
#include "ai/local_item_verdict.hpp"
#include "commands/ai/item_verdict_cache.hpp"
#include "commands/ai/scan_for_ai.hpp"
#include "commands/command_handlers.hpp"
#include "lib/log_files.hpp"
#include "lib/prefs_store.hpp"
#include "state/app_state.hpp"
#include "util/record_array_form.hpp"
#include "util/record_fields.hpp"

namespace pt {
namespace {

constexpr const char* kNoProvider = "未配置可用 AI Provider，请先在设置里配置模型。";
constexpr std::uint32_t kItemVerdictMaxTokens = 900;
constexpr std::uint64_t kItemVerdictTimeoutS = 60;

struct ItemRequest {
  std::string owner_id;  // scan id or plan id
  std::string item_id;
};

// Serves both analyze commands: owner_key is "scanId" or "planId", and either value lands in
// owner_id. The expected text is the record name handed to the readers.
Result<ItemRequest> read_item_request(const Json& value, const char* expected,
                                      const char* owner_key) {
  auto object = record_as_object(value, expected, {owner_key, "itemId"}, 2);
  if (!object) return fail(object.error());
  ObjectReader in(*object, expected);
  if (in.error()) return fail(*in.error());
  ItemRequest out;
  if (auto s = read_required(in, owner_key, out.owner_id, read_string); !s) return fail(s.error());
  if (auto s = read_required(in, "itemId", out.item_id, read_string); !s) return fail(s.error());
  return out;
}

// What one verdict request needs after its item is found.
struct VerdictJob {
  const char* log_target;
  const char* owner_key;  // "scanId" or "planId"
  // The three log messages: before sending, after a failed request, and after a reply that could
  // not be parsed.
  const char* requested;
  const char* failed;
  const char* unparsed;
  std::string owner_id;
  std::string item_id;
  // Returned when the provider gives nothing usable, and also handed to the reply parser and the
  // bounding step.
  AiItemAnalysisResult local;
  // Both callbacks capture locals of the command by reference, so a job must not outlive the
  // command that built it.
  std::function<std::string(const AiFeedbackSummary&)> prompt;
  std::function<void(AiItemAnalysisResult&)> bound;
};

// Log contexts list their keys in byte order, like every object built at run time.
Json sorted_context(const Json& context) {
  return Json(sorted(context));
}

// The owner id is logged under job.owner_key, so a scan item gets a "scanId" field and a plan item
// a "planId" field.
Json log_context(const VerdictJob& job, const AiProviderConfig& provider) {
  Json out = Json::object();
  out["itemId"] = job.item_id;
  out["model"] = provider.model;
  out[job.owner_key] = job.owner_id;
  out["providerId"] = provider.id;
  return out;
}

// The provider's bounded verdict, else the local one; either is cached.
AiItemAnalysisResult ask_provider(const AppContext& ctx, const VerdictJob& job,
                                  const AiProviderConfig& provider) {
  auto prompt = job.prompt(load_ai_feedback_summary());
  Json context = log_context(job, provider);
  // A separate copy keeps promptBytes out of context, which the failure logs below reuse.
  Json requested = context;
  requested["promptBytes"] = prompt.size();
  log_backend("info", job.log_target, job.requested, sorted_context(requested));
  auto body = send_ai_request(ctx.http_routes, provider, prompt, kItemVerdictMaxTokens,
                              kItemVerdictTimeoutS);
  if (!body) {
    context["error"] = body.error();
    log_backend("warn", job.log_target, job.failed, sorted_context(context));
    // A failed request is not an error to the caller: the reason is logged and the local verdict
    // takes the normal path into the cache.
    return job.local;
  }
  auto parsed = parse_item_analysis_reply(*body, job.item_id, job.local);
  if (!parsed) {
    context["error"] = parsed.error();
    context["rawBytes"] = body->size();
    log_backend("warn", job.log_target, job.unparsed, sorted_context(context));
    return job.local;
  }
  // Only a parsed provider verdict is bounded, in place and before it is returned, so the cache
  // never receives the unbounded form. The local verdict returned above skips this step.
  job.bound(*parsed);
  return std::move(*parsed);
}

// Shared end of both analyze commands. Without a provider it returns before the cache is written,
// so a later call with the same key can still ask one after the settings change.
Result<Json> answer_verdict(const AppContext& ctx, ItemVerdictCache& cache, const std::string& key,
                            const VerdictJob& job, const Prefs& prefs) {
  auto provider = select_ai_provider(prefs);
  if (!provider) return fail(kNoProvider);
  auto verdict = ask_provider(ctx, job, *provider);
  // Local fallbacks are stored as well, so while the entry stays, repeating the command returns it
  // without a new request.
  cache_item_analysis(cache, key, verdict);
  return item_analysis_result_to_json(verdict);
}

std::optional<Json> cached_answer(ItemVerdictCache& cache, const std::string& key) {
  auto cached = cached_item_analysis(cache, key);
  if (!cached) return std::nullopt;
  return item_analysis_result_to_json(*cached);
}

// Looks only in the cache and starts no analysis; a miss is a null answer rather than an error.
Result<Json> read_cached(ItemVerdictCache& cache, ArgReader& args, const char* owner_key) {
  auto owner_id = args.required_text(owner_key);
  if (!owner_id) return fail(owner_id.error());
  auto item_id = args.required_text("itemId");
  if (!item_id) return fail(item_id.error());
  auto cached = cached_item_analysis(cache, item_verdict_key(*owner_id, *item_id));
  if (!cached) return Json(nullptr);
  return item_analysis_result_to_json(*cached);
}

// Returns shared ownership, so the plan stays valid after the read callback ends, even if the
// store drops or replaces its entry meanwhile.
std::shared_ptr<const DeepCleanPlan> stored_plan(AppState& state, const std::string& plan_id) {
  std::shared_ptr<const DeepCleanPlan> found;
  state.deep_clean_plans->read([&](auto& store) {
    auto it = store.find(plan_id);
    if (it != store.end()) found = it->second;
  });
  return found;
}

}  // namespace

Result<Json> cmd_analyze_clean_item_with_ai(AppContext& ctx, ArgReader& args) {
  auto request = args.required<ItemRequest>("request", [](const Json& v) {
    return read_item_request(v, "struct AiItemAnalysisRequest", "scanId");
  });
  if (!request) return fail(request.error());
  auto& cache = *ctx.state->item_analyses;
  // Built from the requested ids, as read_cached does from its arguments, so both commands reach
  // the same entry.
  auto key = item_verdict_key(request->owner_id, request->item_id);
  // Checked before the preferences, scan and provider, so a cached verdict is still returned when
  // the scan can no longer be found or no provider is configured.
  if (auto cached = cached_answer(cache, key)) return *cached;

  auto prefs = load_prefs_or_default(ctx);
  auto scan = find_scan_result_for_ai(*ctx.state, request->owner_id, prefs);
  if (!scan) return fail("请先运行智能扫描，再评价扫描项目");
  // Both pointers refer into scan, which must stay alive and unchanged until answer_verdict
  // returns.
  const Category* category = nullptr;
  const CleanItem* item = nullptr;
  for (const auto& c : scan->categories) {
    for (const auto& i : c.items)
      if (i.id == request->item_id) {
        category = &c;
        item = &i;
        break;
      }
    // The inner break leaves only the item loop; this one ends the category loop, so the first
    // match wins.
    if (item) break;
  }
  if (!item) return fail("没有找到这个扫描项目，请重新扫描后再试");

  const ScanResult& found = *scan;
  // Filled by position, so the order must match the fields of VerdictJob. The two empty braces are
  // prompt and bound, which are set below.
  VerdictJob job{"ai.item_analysis",
                 "scanId",
                 "AI item analysis requested",
                 "AI item analysis failed; returning local evaluation",
                 "AI item analysis could not be parsed; returning local evaluation",
                 found.scan_id,
                 item->id,
                 local_item_verdict(*item),
                 {},
                 {}};
  job.prompt = [&](const AiFeedbackSummary& feedback) {
    return scan_item_prompt(scan_item_payload(found, *category, *item, feedback));
  };
  // Captures job itself to reach job.local, so it is set once job exists. A copy of job would
  // still refer to the original.
  job.bound = [&](AiItemAnalysisResult& verdict) {
    bound_scan_item_verdict(verdict, *item, job.local);
  };
  return answer_verdict(ctx, cache, key, job, prefs);
}

Result<Json> cmd_analyze_deep_clean_item_with_ai(AppContext& ctx, ArgReader& args) {
  auto request = args.required<ItemRequest>("request", [](const Json& v) {
    return read_item_request(v, "struct AiDeepCleanItemAnalysisRequest", "planId");
  });
  if (!request) return fail(request.error());
  auto& cache = *ctx.state->deep_clean_item_analyses;
  auto key = item_verdict_key(request->owner_id, request->item_id);
  if (auto cached = cached_answer(cache, key)) return *cached;

  // The shared pointer is held to the end of the command because item and both callbacks refer
  // into this plan.
  auto plan = stored_plan(*ctx.state, request->owner_id);
  if (!plan) return fail("没有找到这个一键清理计划，请重新生成计划后再试");
  const DeepCleanItem* item = nullptr;
  for (const auto& group : plan->groups) {
    for (const auto& i : group.items)
      if (i.id == request->item_id) {
        item = &i;
        break;
      }
    if (item) break;
  }
  if (!item) return fail("没有找到这个一键清理项目，请重新生成计划后再试");

  VerdictJob job{"ai.deep_clean_item_analysis",
                 "planId",
                 "AI deep clean item analysis requested",
                 "AI deep clean item analysis failed; returning local evaluation",
                 "AI deep clean item analysis could not be parsed; returning local evaluation",
                 plan->id,
                 item->id,
                 local_plan_item_verdict(*item),
                 {},
                 {}};
  job.prompt = [&](const AiFeedbackSummary& feedback) {
    return plan_item_prompt(plan_item_payload(*plan, *item, feedback));
  };
  job.bound = [&](AiItemAnalysisResult& verdict) {
    bound_plan_item_verdict(verdict, *item, job.local);
  };
  // The preferences are loaded only now, since finding a plan item does not need them; the scan
  // command needs them earlier for its lookup.
  return answer_verdict(ctx, cache, key, job, load_prefs_or_default(ctx));
}

Result<Json> cmd_get_ai_item_analysis_result(AppContext& ctx, ArgReader& args) {
  return read_cached(*ctx.state->item_analyses, args, "scanId");
}

// Reads the separate cache for plan items, so equal ids of a scan and a plan cannot mix.
Result<Json> cmd_get_deep_clean_item_analysis_result(AppContext& ctx, ArgReader& args) {
  return read_cached(*ctx.state->deep_clean_item_analyses, args, "planId");
}

}  // namespace pt
