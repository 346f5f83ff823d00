/*
 * Takes one removal item through a fixed table of small checks and stops at the first refusal,
 * whose text becomes the result. The steps share the subject: the canonical path feeds the roots
 * tests and the pin, and the pinned target feeds the second protection test and the measurement.
 * Those two steps run whatever the job selects, because later steps dereference their results
 * without a test. Most refusals take their wording from the job's table, with values filled in by
 * fill_text.
 */
#include "removal/removal_pipeline.hpp"

#include <array>
#include <cerrno>
#include <utility>

#include "removal/excluded_paths_at_removal.hpp"
#include "removal/system_folders.hpp"
#include "removal/user_path_text.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/canonical_path.hpp"
#include "util/saturating.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

using Step = Status (*)(const RemovalJob&, RemovalSubject&);

// Values for a text without "{}" are dropped, so a job can word a refusal without the system's
// error and the step stays the same.
Status refuse(std::string_view text, std::initializer_list<std::string_view> values = {}) {
  return fail(fill_text(text, values));
}

Status text_valid(const RemovalJob&, RemovalSubject& s) {
  if (auto invalid = validate_user_path(s.text)) return fail(*invalid);
  return {};
}

Status text_lossless(const RemovalJob& job, RemovalSubject& s) {
  if (s.text.find(kReplacementCharacter) != std::string::npos) return refuse(job.texts.gone);
  return {};
}

Status marked_protected(const RemovalJob&, RemovalSubject& s) {
  if (s.marked_protected) return fail(*s.marked_protected);
  return {};
}

// The canonical form is worked out here because `s.canonical` is filled only by a later step. The
// same holds for protected_by_rules.
Status excluded(const RemovalJob& job, RemovalSubject& s) {
  if (excluded_at_removal(s.path, canonical_path(s.path), job.excluded_entries))
    return refuse(job.texts.excluded);
  return {};
}

// A job without protection rules passes, unlike missing roots or a missing scope, which refuse.
Status protected_by_rules(const RemovalJob& job, RemovalSubject& s) {
  if (job.protected_by && job.protected_by(s.path, canonical_path(s.path)))
    return refuse(job.texts.protected_path);
  return {};
}

Status app_excluded(const RemovalJob& job, RemovalSubject& s) {
  if (s.app_excluded) return refuse(job.texts.app_excluded);
  return {};
}

// The facts `present` and `status_readable` read: of the entry itself when the item is
// taken as itself, else following links.
std::expected<EntryFacts, int> subject_facts(const RemovalSubject& s) {
  // Without the trimming, "link/" would give the facts of the folder behind the link instead of
  // the link.
  return s.entry_itself ? lstat_facts(without_trailing_separators(s.path)) : stat_facts(s.path);
}

Status present(const RemovalJob& job, RemovalSubject& s) {
  if (!subject_facts(s)) return refuse(job.texts.gone);
  return {};
}

// The entry itself: a trailing "/" or "/." would make the status read follow a link.
Status not_a_link(const RemovalJob& job, RemovalSubject& s) {
  auto self = lstat_facts(without_trailing_separators(s.path));
  if (!self) return refuse(job.texts.inaccessible, {os_error_text(self.error())});
  if (self->is_link() && !s.entry_itself) return refuse(job.texts.link);
  return {};
}

// The entry's own canonical path: its folder made canonical, joined with its name.
std::expected<std::string, int> entry_canonical_path(const std::string& path) {
  std::string entry = without_trailing_separators(path);
  std::string name = path_file_name(entry);
  // These names cannot be joined to a folder as an entry: "/a/.." would leave ".." in a path that
  // has to be canonical.
  if (name.empty() || name == "." || name == ".." || entry == "/") return std::unexpected(EINVAL);
  // Only the folder is resolved, so a link keeps its own name: with /a leading to /b, "/a/link/"
  // becomes "/b/link", wherever the link points.
  auto folder = resolve_canonical_path(path_parent(entry));
  if (!folder) return std::unexpected(folder.error());
  return path_join(*folder, name);
}

Status canonical(const RemovalJob& job, RemovalSubject& s) {
  auto c = s.entry_itself ? entry_canonical_path(s.path) : resolve_canonical_path(s.path);
  if (!c) return refuse(job.texts.inaccessible, {os_error_text(c.error())});
  s.canonical = std::move(*c);
  return {};
}

// Tests the path as written; real_in_roots repeats the test on the canonical path, which catches a
// link on the way that leads out of the roots.
Status in_roots(const RemovalJob& job, RemovalSubject& s) {
  if (!job.roots || !is_allowed_clean_root(s.path, *job.roots))
    return refuse(job.texts.outside_roots);
  return {};
}

// An allowed root itself ("~", "~/.", "~/x/..") is never an item.
Status real_in_roots(const RemovalJob& job, RemovalSubject& s) {
  if (!job.roots || !is_allowed_clean_root(*s.canonical, *job.roots) ||
      !is_strictly_inside_clean_root(*s.canonical, *job.roots))
    return refuse(job.texts.real_outside_roots);
  return {};
}

// The per-user temporary folders lie in /private; a job whose roots allow them keeps
// them.
Status not_system(const RemovalJob& job, RemovalSubject& s) {
  const std::string& c = *s.canonical;
  // This exception comes before the system folder test, which would otherwise refuse everything in
  // those folders. Both spellings of the folders are compared, as written and canonical.
  if (job.roots &&
      ((!job.roots->temp_folders.empty() && path_equal_or_under(c, job.roots->temp_folders)) ||
       (!job.roots->temp_folders_canonical.empty() &&
        path_equal_or_under(c, job.roots->temp_folders_canonical))))
    return {};
  if (is_system_folder_path(c, job.system_roots)) return refuse(job.texts.system_path);
  return {};
}

// A job that selects this step without giving a scope function has every item refused.
Status in_scope(const RemovalJob& job, RemovalSubject& s) {
  if (!job.in_scope || !job.in_scope(s)) return refuse(job.texts.out_of_scope);
  return {};
}

Status status_readable(const RemovalJob& job, RemovalSubject& s) {
  auto facts = subject_facts(s);
  if (!facts) return refuse(job.texts.metadata_unreadable, {os_error_text(facts.error())});
  // Kept for still_a_file, which then judges these same facts instead of reading the status again.
  s.facts = *facts;
  return {};
}

// Needs `s.canonical`, so it must stay after the canonical step.
Status pinned(const RemovalJob& job, RemovalSubject& s) {
  auto target = s.entry_itself ? pin_checked_entry(s.path, *s.canonical)
                               : pin_checked_target(s.path, *s.canonical);
  if (!target) return refuse(job.texts.pin_failed, {target.error().text});
  s.target = std::move(*target);
  return {};
}

// The removal acts on the pinned path: a folder on the way may have become a link
// since the first protection tests. The program's own data folder (preferences,
// history, logs) is never removed nor anything holding it.
Status pinned_not_excluded(const RemovalJob& job, RemovalSubject& s) {
  // A copy, so that the program's own folder is added for this test and the job's list stays as it
  // was.
  std::vector<std::string> entries = job.excluded_entries;
  if (auto own = app_data_dir()) entries.push_back(*own);
  const std::string& p = s.target->path;
  if (excluded_at_removal(p, p, entries)) return refuse(job.texts.excluded);
  if (job.protected_by && job.protected_by(p, p)) return refuse(job.texts.protected_path);
  return {};
}

Status still_a_file(const RemovalJob& job, RemovalSubject& s) {
  if (!s.must_be_file) return {};
  // Falls back to a fresh read that follows links when status_readable did not run. With recorded
  // facts, a link taken as itself is not a regular file and is refused.
  auto facts = s.facts ? std::expected<EntryFacts, int>(*s.facts) : stat_facts(s.path);
  if (!facts || !facts->is_regular()) return refuse(job.texts.no_longer_a_file);
  return {};
}

Status type_unchanged(const RemovalJob& job, RemovalSubject& s) {
  // With no recorded type, or no way to label the current one, there is nothing to compare and the
  // item passes.
  if (!s.expected_type || s.expected_type->empty() || !job.type_label) return {};
  std::string current = job.type_label(s.path);
  if (current != *s.expected_type)
    return refuse(job.texts.type_changed, {*s.expected_type, current});
  return {};
}

Status risk_allowed(const RemovalJob& job, RemovalSubject& s) {
  if (s.risky_refused) return refuse(job.texts.risky);
  return {};
}

// Both size steps share one measurement through `measured`, and a job that selects neither never
// pays for it.
void measure_once(const RemovalJob& job, RemovalSubject& s, bool& measured) {
  if (measured) return;
  // Without a measure function the size counts as 0, which size_not_zero refuses for an item
  // scanned with a size above 0.
  s.measured_size = job.measure ? job.measure(s.target->path) : 0;
  measured = true;
}

// An item already scanned at 0 passes, since its size has not dropped.
Status size_not_zero(const RemovalJob& job, RemovalSubject& s) {
  if (s.measured_size == 0 && s.scanned_size > 0) return refuse(job.texts.size_now_zero);
  return {};
}

// A scanned size of 0 sets no limit, and a measured size equal to the limit still passes.
Status size_within_limit(const RemovalJob& job, RemovalSubject& s) {
  if (s.scanned_size > 0 && s.measured_size > removal_size_limit(s.scanned_size))
    return refuse(job.texts.size_grew,
                  {std::to_string(s.scanned_size), std::to_string(s.measured_size)});
  return {};
}

struct PipelineStep {
  RemovalCheck check;
  Step run;
};

constexpr std::array<PipelineStep, static_cast<std::size_t>(RemovalCheck::count_)> kPipeline = {{
    {RemovalCheck::text_valid, text_valid},
    {RemovalCheck::text_lossless, text_lossless},
    {RemovalCheck::marked_protected, marked_protected},
    {RemovalCheck::excluded, excluded},
    {RemovalCheck::protected_by_rules, protected_by_rules},
    {RemovalCheck::app_excluded, app_excluded},
    {RemovalCheck::present, present},
    {RemovalCheck::not_a_link, not_a_link},
    {RemovalCheck::canonical, canonical},
    {RemovalCheck::in_roots, in_roots},
    {RemovalCheck::real_in_roots, real_in_roots},
    {RemovalCheck::not_system, not_system},
    {RemovalCheck::in_scope, in_scope},
    {RemovalCheck::status_readable, status_readable},
    {RemovalCheck::pinned, pinned},
    {RemovalCheck::pinned_not_excluded, pinned_not_excluded},
    {RemovalCheck::still_a_file, still_a_file},
    {RemovalCheck::type_unchanged, type_unchanged},
    {RemovalCheck::risk_allowed, risk_allowed},
    {RemovalCheck::size_not_zero, size_not_zero},
    {RemovalCheck::size_within_limit, size_within_limit},
}};

// Also catches a forgotten row: the array's size is fixed by count_, so a missing last row is
// zero-filled, its check reads as 0 instead of its index, and the build fails.
constexpr bool in_declared_order() {
  for (std::size_t i = 0; i < kPipeline.size(); ++i)
    if (static_cast<std::size_t>(kPipeline[i].check) != i) return false;
  return true;
}
static_assert(in_declared_order(), "the pipeline runs its steps in declaration order");

// Every act needs the canonical path and the pin, whatever the job lists.
bool always_runs(RemovalCheck c) {
  return c == RemovalCheck::canonical || c == RemovalCheck::pinned;
}

}  // namespace

// Inserted values are not searched for "{}" again, so a path or error text holding it stays
// intact. Spare values are ignored and spare placeholders become empty: "a {} b {}" with the one
// value "1" gives "a 1 b ".
std::string fill_text(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  auto value = values.begin();
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("{}", from)) != std::string_view::npos;) {
    out.append(text.substr(from, at - from));
    if (value != values.end()) out.append(*value++);
    from = at + 2;
  }
  out.append(text.substr(from));
  return out;
}

std::uint64_t removal_size_limit(std::uint64_t s) {
  // A scanned size of 1000 gives 3000 / 2 + 1048576 = 1050076. The fixed part lets small items
  // grow freely. Halving a product capped at the type's maximum leaves room for the addition, so
  // the sum cannot wrap around.
  return saturating_mul(s, 3) / 2 + 1048576;
}

// On a refusal `s` keeps what the earlier steps filled and the rest stays unset, so `s.target` may
// be used only after success.
Status run_removal_checks(const RemovalJob& job, RemovalSubject& s, const RemovalHooks& hooks) {
  bool measured = false;
  for (const auto& step : kPipeline) {
    if (!always_runs(step.check) && !job.checks.runs(step.check)) continue;
    if (step.check == RemovalCheck::canonical && hooks.within_checks) hooks.within_checks();
    // Measured this late so that an item refused by an earlier step is never measured.
    if (step.check == RemovalCheck::size_not_zero || step.check == RemovalCheck::size_within_limit)
      measure_once(job, s, measured);
    if (Status st = step.run(job, s); !st) return st;
  }
  return {};
}

}  // namespace pt
