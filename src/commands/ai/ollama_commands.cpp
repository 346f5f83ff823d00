// The local Ollama commands of the settings page; the stored preferences are never read.
#include "ai/ollama_local.hpp"
#include "commands/command_handlers.hpp"

namespace pt {

Result<Json> cmd_detect_ollama(AppContext& ctx, ArgReader&) {
  auto status = detect_ollama(ctx.http_routes);
  if (!status) return fail(status.error());
  return write_ollama_status(*status);
}

Result<Json> cmd_list_ollama_models(AppContext& ctx, ArgReader&) {
  auto models = list_ollama_models(ctx.http_routes);
  if (!models) return fail(models.error());
  return write_ollama_models(*models);
}

Result<Json> cmd_test_ollama_model(AppContext& ctx, ArgReader& args) {
  auto model = args.required_text("model");
  if (!model) return fail(model.error());
  auto result = test_ollama_model(ctx.http_routes, *model);
  if (!result) return fail(result.error());
  return write_provider_test_result(*result);
}

}  // namespace pt
