/*
 * Turns index text into a RuleIndex and checks it in two separate steps. Parsing settles only the
 * shape: the keys, the required members and their types. Validation then looks at the values, so a
 * parsed index can still hold blank ids or paths as file names until validate_rule_index accepts
 * it.
 */
#include "lib/rule_index.hpp"

#include <set>

#include "util/record_fields.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

Result<RuleSetRef> read_ref(const Json& value) {
  ObjectReader in(value, "struct RuleSetRef");
  if (auto e = in.deny_unknown({"id", "file", "enabled"})) return fail(*e);
  RuleSetRef ref;
  Status st;
  // The first failed read ends the chain, so st holds that member's error and the later ones are
  // not read.
  if (!(st = read_required(in, "id", ref.id, read_string)) ||
      !(st = read_required(in, "file", ref.file, read_string)) ||
      !(st = read_required(in, "enabled", ref.enabled, read_bool)))
    return fail(st.error());
  return ref;
}

bool blank(const std::string& text) {
  return trim_white_space(text).empty();
}

}  // namespace

Result<RuleIndex> parse_rule_index(std::string_view text) {
  auto parsed = parse_json_text(text);
  if (!parsed) return fail(parsed.error());
  ObjectReader in(*parsed, "struct RuleIndex");
  if (auto e = in.deny_unknown({"version", "rulesets"})) return fail(*e);
  RuleIndex index;
  Status st;
  if (!(st = read_required(in, "version", index.version, read_string)) ||
      !(st = read_required(in, "rulesets", index.rulesets, list_of(read_ref))))
    return fail(st.error());
  return index;
}

Status validate_rule_index(const RuleIndex& index) {
  if (blank(index.version)) return fail("rules index version is empty");
  if (index.rulesets.empty()) return fail("rules index has no rulesets");
  std::set<std::string> ids, files;
  for (const auto& ref : index.rulesets) {
    if (blank(ref.id)) return fail("ruleset ref id is empty");
    if (blank(ref.file)) return fail("ruleset ref " + ref.id + " file is empty");
    const std::string& f = ref.file;
    // Two dots are refused anywhere, so "a..json" fails just as "../a.json" does. The ending is
    // case-sensitive: "a.JSON" fails.
    if (f.find_first_of("/\\") != std::string::npos || f.find("..") != std::string::npos ||
        f.size() < 5 || !f.ends_with(".json"))
      return fail("ruleset ref " + ref.id + " file must be a local json filename");
    // Ids are compared untrimmed: "a" and "a " count as two.
    if (!ids.insert(ref.id).second) return fail("duplicate ruleset ref id: " + ref.id);
    if (!files.insert(ref.file).second) return fail("duplicate ruleset file: " + ref.file);
  }
  return {};
}

}  // namespace pt
