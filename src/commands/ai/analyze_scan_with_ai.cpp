// analyze_scan_with_ai: advice on a finished scan from the configured provider, or the
// local plan when no provider is usable or anything after finding the scan fails. The
// answer is not kept.
#include "ai/ai_chat_request.hpp"
#include "ai/ai_key_redaction.hpp"
#include "ai/ai_provider_selection.hpp"
#include "ai/analysis/local_ai_plan.hpp"
#include "ai/analysis/scan_ai_prompt.hpp"
#include "ai/analysis/scan_ai_reply.hpp"
#include "ai/feedback/ai_feedback_store.hpp"
#include "commands/ai/scan_for_ai.hpp"
#include "commands/command_handlers.hpp"
#include "lib/log_files.hpp"
#include "lib/prefs_store.hpp"
#include "util/record_array_form.hpp"
#include "util/record_fields.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::uint32_t kMaxTokens = 2200;
constexpr std::uint64_t kTimeoutS = 60;

struct AiAnalyzeRequest {
  std::string message;
  std::optional<std::string> scan_id;
};

// Message must be present, while scanId may be left out and then stays nullopt. The two reads run
// in order and the first failure ends them, so its error is the one returned.
Result<AiAnalyzeRequest> read_ai_analyze_request(const Json& value) {
  const std::string expected = "struct AiAnalyzeRequest";
  auto object = record_as_object(value, expected, {"message", "scanId"}, 2);
  if (!object) return fail(object.error());
  ObjectReader in(*object, expected);
  if (in.error()) return fail(*in.error());
  AiAnalyzeRequest r;
  Status st;
  if (!(st = read_required(in, "message", r.message, read_string)) ||
      !(st = read_optional(in, "scanId", r.scan_id, read_string)))
    return fail(st.error());
  return r;
}

void log_analysis(std::string_view level, std::string_view message, const SortedJson& context) {
  log_backend(level, "ai.analysis", message, Json(context));
}

// Shared base of the log contexts once a provider is chosen; each caller adds its own fields to
// the returned copy.
SortedJson provider_context(const AiProviderConfig& provider, const std::string& scan_id) {
  return {{"model", provider.model}, {"providerId", provider.id}, {"scanId", scan_id}};
}

}  // namespace

Result<Json> cmd_analyze_scan_with_ai(AppContext& ctx, ArgReader& args) {
  auto request = args.required<AiAnalyzeRequest>("request", read_ai_analyze_request);
  if (!request) return fail(request.error());
  Prefs prefs = load_prefs_or_default(ctx);
  // The scan id may be nullopt here, so later steps use the id of the scan that was found, not the
  // requested one.
  auto found = find_scan_result_for_ai(*ctx.state, request->scan_id, prefs);
  if (!found) return fail(std::string("请先运行智能扫描，再进行智能分析"));
  const ScanResult& scan = *found;
  // The message is logged by its length only, not its text.
  log_analysis("info", "AI analysis requested",
               {{"messageBytes", request->message.size()}, {"scanId", scan.scan_id}});

  // Built before a provider is looked for because it has several uses: the answer when there is no
  // provider or the request fails, an input to the prompt, and the base against which the reply is
  // parsed.
  AiAnalysisResult plan = build_local_ai_plan(request->message, scan.categories, prefs);
  auto provider = select_ai_provider(prefs);
  if (!provider) {
    log_analysis("info", "AI provider is not configured; using local analysis",
                 {{"scanId", scan.scan_id}});
    return ai_analysis_result_to_json(plan);
  }
  std::string prompt =
      build_scan_ai_prompt(request->message, scan, plan, prefs, load_ai_feedback_summary());
  SortedJson input = provider_context(*provider, scan.scan_id);
  // The address passes through loggable_base_url before it reaches the log, and the prompt is
  // recorded by size only.
  input["baseUrl"] = loggable_base_url(provider->baseUrl);
  input["promptBytes"] = prompt.size();
  log_analysis("info", "AI request input", input);

  auto body = send_ai_request(ctx.http_routes, *provider, prompt, kMaxTokens, kTimeoutS);
  if (!body) {
    SortedJson failed = provider_context(*provider, scan.scan_id);
    failed["error"] = body.error();
    log_analysis("warn", "AI request failed; using local analysis", failed);
    // The command still succeeds here: the error goes to the log and the caller gets the local
    // plan.
    return ai_analysis_result_to_json(plan);
  }
  SortedJson output = provider_context(*provider, scan.scan_id);
  output["rawBytes"] = body->size();
  log_analysis("info", "AI response output", output);
  auto parsed = parse_scan_ai_reply(*body, scan.categories, plan, prefs);
  if (!parsed) {
    // Output already holds rawBytes, so the warning shows the reply's size beside the parse error.
    output["error"] = parsed.error();
    log_analysis("warn", "AI response could not be parsed; using local analysis", output);
    return ai_analysis_result_to_json(plan);
  }
  // A summary of nothing but white space counts as missing: "  " is replaced by the local plan's
  // summary, while the rest of the parsed reply stays.
  if (trim_white_space(parsed->summary).empty()) parsed->summary = plan.summary;
  return ai_analysis_result_to_json(*parsed);
}

}  // namespace pt
