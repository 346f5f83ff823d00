// Commands whose subsystems are not built yet. Each still reads its arguments, so
// argument errors are exact, then answers "{name} is not available yet".
#include "commands/command_handlers.hpp"
#include "util/record_reader.hpp"

namespace pt {
namespace {

// Arguments of these names are texts; the others are records read by their owners.
bool is_text_key(const std::string& key) {
  for (const char* k :
       {"scanId", "outputPath", "entryId", "appPath", "planId", "itemId", "target", "path"})
    if (key == k) return true;
  return false;
}

Result<Json> not_yet(ArgReader& args, std::initializer_list<const char*> keys) {
  std::function<Result<Json>(const Json&)> any = [](const Json& j) -> Result<Json> { return j; };
  std::function<Result<Json>(const Json&)> text = [](const Json& j) -> Result<Json> {
    auto s = read_string(j);
    if (!s) return fail(s.error());
    return Json(*s);
  };
  for (const char* key : keys) {
    std::string k = key;
    bool optional = k[0] == '?';
    if (optional) k.erase(0, 1);
    const auto& read = is_text_key(k) ? text : any;
    auto v = optional ? args.optional<Json>(k, read) : args.required<Json>(k, read);
    if (!v) return fail(v.error());
  }
  return fail(args.command() + " is not available yet");
}

}  // namespace

Result<Json> cmd_analyze_scan_with_ai(AppContext&, ArgReader& args) {
  return not_yet(args, {"request"});
}
Result<Json> cmd_record_ai_feedback(AppContext&, ArgReader& args) {
  return not_yet(args, {"request"});
}
Result<Json> cmd_get_ai_feedback_summary(AppContext&, ArgReader& args) {
  return not_yet(args, {});
}

}  // namespace pt
