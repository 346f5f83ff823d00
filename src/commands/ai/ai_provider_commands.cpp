// The settings page's provider test and model list, for a provider as the page holds it
// (saved or not). Neither logs: its argument carries the key.
#include "ai/ai_model_list.hpp"
#include "ai/ai_provider_test.hpp"
#include "commands/command_handlers.hpp"

namespace pt {
namespace {

Result<AiProviderConfig> provider_argument(ArgReader& args) {
  return args.required<AiProviderConfig>("provider", read_ai_provider_config);
}

}  // namespace

Result<Json> cmd_test_ai_provider(AppContext& ctx, ArgReader& args) {
  auto provider = provider_argument(args);
  if (!provider) return fail(provider.error());
  auto result = test_ai_provider(ctx.http_routes, *provider);
  if (!result) return fail(result.error());
  return write_provider_test_result(*result);
}

Result<Json> cmd_fetch_ai_models(AppContext& ctx, ArgReader& args) {
  auto provider = provider_argument(args);
  if (!provider) return fail(provider.error());
  auto models = fetch_ai_models(ctx.http_routes, *provider);
  if (!models) return fail(models.error());
  return write_ai_model_options(*models);
}

}  // namespace pt
