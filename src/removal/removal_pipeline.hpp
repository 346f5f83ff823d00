#pragma once
// The one removal-check pipeline. Every job that removes files runs its items through
// the same ordered steps; a job states only which steps it runs and its texts. The
// first failing step gives the item's failure text; a passing item leaves pinned
// (canonical path, device and inode) so the act touches exactly what was checked.
//
// The order, and why: the path text first (nothing malformed reaches the disk), then
// every protection (the job's marks, excluded paths, protection rules, excluded
// applications) before the target is looked at, then presence, link, canonical form,
// roots, system folders and scope, then the pin and the protections once more on the
// pinned path, and only then what reads the target's contents: kind, type and size.
#include <bitset>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_roots.hpp"
#include "removal/checked_target.hpp"
#include "removal/clean_roots.hpp"
#include "removal/removal_texts.hpp"
#include "util/result.hpp"

namespace pt {

// In pipeline order.
enum class RemovalCheck {
  text_valid,           // validate_user_path of the path text: its own texts
  text_lossless,        // the text holds no U+FFFD (it was made from bytes that were not UTF-8)
  marked_protected,     // the job marked the item protected: the mark's text
  excluded,             // an excluded entry holds the path, lies inside it, or is it by identity
  protected_by_rules,   // the job's protection rules
  app_excluded,         // the job found the item's application excluded
  present,              // status readable (links followed, but for an entry taken as itself)
  not_a_link,           // the path's own status readable and not a link (unless taken as itself)
  canonical,            // canonical form readable
  in_roots,             // the path in an allowed clean root
  real_in_roots,        // the canonical path strictly inside an allowed clean root
  not_system,           // the canonical path not in a system folder
  in_scope,             // the job's own scope
  status_readable,      // status readable again (as `present` reads it)
  pinned,               // path and canonical path are one object, pinned
  pinned_not_excluded,  // the pinned path passes the protections again, the program's own data too
  still_a_file,         // a file candidate is still a regular file
  type_unchanged,       // the stored type label is still the path's
  risk_allowed,         // the job did not refuse the item's risk for this act
  size_not_zero,        // measured size not dropped to 0
  size_within_limit,    // measured size not grown past half again plus 1 MiB
  count_,
};

class RemovalChecks {
 public:
  RemovalChecks(std::initializer_list<RemovalCheck> checks) {
    for (auto c : checks) bits_.set(static_cast<std::size_t>(c));
  }
  bool runs(RemovalCheck c) const { return bits_.test(static_cast<std::size_t>(c)); }

 private:
  std::bitset<static_cast<std::size_t>(RemovalCheck::count_)> bits_;
};

// One item as the pipeline sees it. The job fills the first part; the steps fill the
// rest.
struct RemovalSubject {
  std::string text;  // the path text as the job holds it (display form, "~/" allowed)
  std::string path;  // the absolute path the checks and the act use (its real bytes)
  std::optional<std::string> marked_protected;  // the mark's text
  bool app_excluded = false;
  // The entry at the path is the item as it is: a link is checked, pinned and removed
  // as the link, never followed (the canonical path is the canonical folder joined
  // with the entry's name).
  bool entry_itself = false;
  bool must_be_file = false;
  std::optional<std::string> expected_type;
  bool risky_refused = false;
  std::uint64_t scanned_size = 0;

  std::optional<std::string> canonical;
  std::optional<EntryFacts> facts;  // by status_readable
  std::optional<CheckedTarget> target;
  std::uint64_t measured_size = 0;
};

struct RemovalJob {
  const RemovalTexts& texts;
  RemovalChecks checks;
  // excluded, pinned_not_excluded: entries as the preferences hold them.
  std::vector<std::string> excluded_entries;
  // protected_by_rules, pinned_not_excluded: the path and its canonical form.
  std::function<bool(const std::string&, const std::optional<std::string>&)> protected_by;
  // in_roots, real_in_roots; not_system leaves the temporary folders root to them.
  std::optional<CleanRoots> roots;
  SystemRoots system_roots;
  std::function<bool(const RemovalSubject&)> in_scope;
  std::function<std::string(const std::string&)> type_label;  // "未知" when none
  std::function<std::uint64_t(const std::string&)> measure;   // size of the pinned path
};

// "{}" in `text` replaced by the values in order; a text without one is kept.
std::string fill_text(std::string_view text, std::initializer_list<std::string_view> values);

// Runs the job's checks in pipeline order on `s`; the failure text of the first that
// fails. `hooks.within_checks` runs right before the canonical form is taken.
[[nodiscard]] Status run_removal_checks(const RemovalJob& job, RemovalSubject& s,
                                        const RemovalHooks& hooks = {});

// The largest measured size size_within_limit accepts for a scanned size.
std::uint64_t removal_size_limit(std::uint64_t scanned);

}  // namespace pt
