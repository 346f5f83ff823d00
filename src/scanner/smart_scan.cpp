/*
 * Runs one scan from its options to a sorted result or a cancellation record. Both public entry
 * points build a `SmartScan`, whose `run` fills one shared context with roots, exclusions and the
 * disk access state, then picks one of two drivers. Either driver walks the filesystem for an
 * index when a wanted category needs one, and gives `collect` a callable that yields one category
 * at a time. `collect` gathers them in building order and passes the list to `finish`, which
 * annotates, sorts and totals. The context must be filled before a walk or builder starts, since
 * they work from it.
 */
#include "scanner/smart_scan.hpp"

#include <algorithm>
#include <chrono>

#include "lib/log_files.hpp"
#include "lib/permission_probes.hpp"
#include "scanner/apply_cleanup_rules.hpp"
#include "scanner/category_builders.hpp"
#include "scanner/category_runs.hpp"
#include "scanner/category_scan_log.hpp"
#include "scanner/load_cleanup_rules.hpp"
#include "scanner/scan_context.hpp"
#include "scanner/scan_index.hpp"
#include "scanner/scan_memory.hpp"
#include "util/saturating.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

// Absent or empty means every category; ids compare exactly.
bool wants(const std::optional<std::vector<std::string>>& categories, std::string_view id) {
  if (!categories || categories->empty()) return true;
  return std::find(categories->begin(), categories->end(), id) != categories->end();
}

// The index serves the large-file and developer-data searches.
bool needs_index(const std::optional<std::vector<std::string>>& categories) {
  // A request without categories wants both ids, so it walks; one naming only other ids skips the
  // walk altogether.
  return wants(categories, "large-files") || wants(categories, "dev-data");
}

// Holds one scan's state. Options and settings are kept by reference and must outlive the object,
// while the id is copied. It serves a single `run`: the clock starts in the constructor, and
// nothing here resets the counters or diagnostics.
class SmartScan {
 public:
  SmartScan(const AppContext& app, const std::string& scan_id, const ScanOptions& options,
            const CancelFlag& cancel, const SmartScanSettings& settings)
      : options_(options), settings_(settings), started_(std::chrono::steady_clock::now()) {
    scan_.cancel = cancel;
    scan_.progress = ScanProgressContext{app.events, scan_id};
    scan_.system_roots = app.roots;
    scan_.walk_threads = settings.walk_threads;
    scan_id_ = scan_id;
  }

  ScanOutcome run(std::optional<AiBatchSender>& ai, ScanMemory& memory) {
    scan_.report("filesystem", 0.02f, std::nullopt);
    scan_.roots = resolve_scan_roots(options_.roots, scan_.system_roots);
    scan_.include_hidden = options_.include_hidden.value_or(false);
    scan_.aggressive = options_.aggressive.value_or(false);
    scan_.exclusions = make_scan_exclusions(options_);
    // Sets one field of the diagnostics record that `finish` later copies into the result, so the
    // access state and the refusals travel together.
    scan_.diagnostics.full_disk_access =
        check_permission_probes(scan_.system_roots).full_disk_access;
    log_resolved_roots();
    if (scan_.cancelled()) return cancelled();
    if (settings_.overlap_categories) return run_overlapped(ai, memory);
    return run_in_turn(ai, memory);
  }

 private:
  // The reference: the walk, then one category after another on the scan's context.
  ScanOutcome run_in_turn(std::optional<AiBatchSender>& ai, ScanMemory& memory) {
    std::optional<ScanIndex> index = walk();
    // Checked before the index is logged or read: a cancelled walk may have stopped partway.
    if (scan_.cancelled()) return cancelled();
    if (index) log_index(*index);
    return collect(index, ai, memory, [&](std::string_view id) {
      return build_category(id, index ? &*index : nullptr, scan_);
    });
  }

  // Every category starts with the walk: those that read the index do what needs none,
  // then wait for it. Each is replayed in building order once built, so events, log
  // lines, refusals and AI batches come as from `run_in_turn`. A cancel drops the
  // category whose turn it is and those after it.
  ScanOutcome run_overlapped(std::optional<AiBatchSender>& ai, ScanMemory& memory) {
    const bool indexed = needs_index(options_.categories);
    std::optional<ScanIndex> index;  // outlives the builders that read it
    // The walk keeps most of the machine; each builder's own walks take a share.
    CategoryRuns runs(scan_, std::max(1u, scan_.walk_threads / 4));
    // Builders start before the walk so that those needing no index run beside it. With 8 walk
    // threads each builder's own walks get 2; any setting below 8 gives 1, including 0, which
    // makes only the index walk sequential.
    for (std::string_view id : kCategoryOrder)
      if (wants(options_.categories, id)) runs.start(id, indexed && category_reads_index(id));
    index = walk();
    if (scan_.cancelled()) return cancelled();
    if (index) log_index(*index);
    // Also called with null when no walk ran; `indexed` was false then, so no builder was started
    // as one that waits. Otherwise the pointer refers to the local `index`, which has to stay in
    // place until the builders are done.
    runs.index_ready(index ? &*index : nullptr);
    return collect(index, ai, memory, [&](std::string_view id) -> std::optional<Category> {
      CategoryRun run = runs.take(id);
      // Tested before the replay, so a category whose turn comes after a cancel leaves no events
      // or log lines behind.
      if (!run.category || scan_.cancelled()) return std::nullopt;
      replay_category_run(run, scan_);
      return std::move(run.category);
    });
  }

  // The wanted categories in building order, each from `take` (none: cancelled), then
  // the finish. The index is kept to be freed once the result is out.
  template <class Take>
  ScanOutcome collect(std::optional<ScanIndex>& index, std::optional<AiBatchSender>& ai,
                      ScanMemory& memory, Take take) {
    // Loaded ahead of the loop, so the warning about a failed load comes before the category lines
    // in both drivers.
    std::vector<LoadedRule> rules = load_rules();
    std::vector<Category> categories;
    for (std::string_view id : kCategoryOrder) {
      if (!wants(options_.categories, id)) continue;
      if (scan_.cancelled()) return cancelled();
      // Marks the category's turn, not the start of its work: in the overlapped form its builder
      // may already have finished.
      log_category_scan_started(scan_id_, id, scan_.roots, category_log_path_list(id));
      std::optional<Category> category = take(id);
      // Categories already collected are discarded here; a cancelled scan answers with its figures
      // only, never with a partial result.
      if (!category) return cancelled();
      add_category(std::move(*category), categories, ai);
    }
    // The loop tests the flag only at its top, so a cancel during the last category is caught
    // here. Past this point `finish` does not look at the flag, and a later cancel no longer
    // changes the outcome.
    if (scan_.cancelled()) return cancelled();
    // Moved only once every wanted category has been taken: overlapped builders read this same
    // object through a pointer, and an earlier move would empty it under them.
    if (index) memory.keep(std::move(*index));
    return finish(std::move(categories), rules);
  }

  std::optional<ScanIndex> walk() {
    if (!needs_index(options_.categories)) return std::nullopt;
    // Filled by position, so the order of these values must follow the order `ScanIndexInput`
    // expects.
    ScanIndexInput input{scan_.roots,       scan_.include_hidden, scan_.exclusions.excluded_paths,
                         scan_.progress,    scan_.cancel.get(),   scan_.counters,
                         scan_.diagnostics, scan_.walk_threads,   settings_.index_root_cap};
    return build_scan_index(input);
  }

  // A built category: its closing line with the scan's figures so far, and the AI
  // worker's copy when it has items.
  void add_category(Category category, std::vector<Category>& categories,
                    std::optional<AiBatchSender>& ai) {
    log_category_scan_finished(scan_id_, category, scan_.counters.files, scan_.counters.bytes);
    // Has to come before the move below, which empties `category`. The batch is therefore queued
    // before `finish` applies the cleanup rules.
    if (ai && category.count != 0) queue_ai_batch(*ai, category);
    categories.push_back(std::move(category));
  }

  // A failed load yields an empty list, so `finish` still runs, just with no rules to apply.
  std::vector<LoadedRule> load_rules() {
    auto rules = load_cleanup_rules();
    if (rules) return std::move(*rules);
    Json context = Json::object();
    context["scanId"] = scan_id_;
    context["error"] = rules.error();
    log_backend("warn", "scan.rules",
                "Cleanup rules failed to load; scan will continue without rule annotations",
                context);
    return {};
  }

  ScanOutcome finish(std::vector<Category> categories, const std::vector<LoadedRule>& rules) {
    apply_cleanup_rules(categories, rules);
    drop_empty_categories(categories);
    // Largest first, with ties left in building order: sizes 5, 9, 5 become 9, then the first 5,
    // then the second.
    std::stable_sort(categories.begin(), categories.end(),
                     [](const Category& a, const Category& b) { return a.size > b.size; });
    std::uint64_t total = 0;
    // Summed after the rules have run, so the total reflects `selected_size` as they leave it. A
    // sum past the 64-bit range stays at the maximum instead of wrapping to a small figure.
    for (const auto& c : categories) total = saturating_add(total, c.selected_size);
    report_category_progress(scan_.progress, "done", scan_.counters.files, total, std::nullopt,
                             1.0f);

    ScanResult result;
    result.scan_id = scan_id_;
    // Taken once and reused in the log line below, so both report the same duration.
    result.duration_ms = elapsed_ms(started_);
    result.total_cleanable = total;
    result.permission_diagnostics = scan_.diagnostics;
    Json context = Json::object();
    context["scanId"] = scan_id_;
    context["durationMs"] = result.duration_ms;
    context["filesScanned"] = scan_.counters.files;
    context["bytesFound"] = scan_.counters.bytes;
    context["totalCleanable"] = total;
    context["permissionDeniedCount"] = scan_.diagnostics.permission_denied_count;
    context["skippedPaths"] = scan_.diagnostics.skipped_paths;
    // Reads `categories`, so it must stay ahead of the move into `result`.
    context["categories"] = category_log_summary(categories);
    log_backend("info", "scan.smart", "Smart scan category summary prepared", context);

    // The wall-clock time at the end of the scan, not its start. The duration comes from the
    // steady clock, so adjusting the system time cannot distort it.
    result.scanned_at = rfc3339_utc(std::chrono::system_clock::now());
    result.categories = std::move(categories);
    result.ai_summary = kScanResultSummary;
    return result;
  }

  ScanOutcome cancelled() const {
    return ScanCancelled{scan_id_, scan_.counters.files, scan_.counters.bytes,
                         elapsed_ms(started_)};
  }

  void log_resolved_roots() const {
    Json context = Json::object();
    context["scanId"] = scan_id_;
    context["roots"] = display_path_list(scan_.roots);
    // An absent list is logged as an empty one, which `wants` treats alike: both ask for every
    // category.
    context["requestedCategories"] = options_.categories.value_or(std::vector<std::string>{});
    context["includeHidden"] = scan_.include_hidden;
    context["aggressive"] = scan_.aggressive;
    context["excludedPathCount"] = scan_.exclusions.excluded_paths.size();
    context["excludedAppCount"] = scan_.exclusions.excluded_app_names.size();
    log_backend("info", "scan.smart", "Resolved smart scan roots", context);
  }

  void log_index(const ScanIndex& index) const {
    Json context = Json::object();
    context["scanId"] = scan_id_;
    context["entries"] = index.entries.size();
    context["directorySizes"] = index.directory_sizes.size();
    context["truncatedRoots"] = display_path_list(index.truncated_roots);
    // Raised to a warning as soon as one root was truncated, since the index is then incomplete.
    log_backend(index.truncated_roots.empty() ? "info" : "warn", "scan.smart",
                "Shared filesystem scan index prepared", context);
  }

  const ScanOptions& options_;
  const SmartScanSettings& settings_;
  std::string scan_id_;
  std::chrono::steady_clock::time_point started_;
  ScanContext scan_;
};

ScanOutcome run_smart_scan_in(const AppContext& ctx, const std::string& scan_id,
                              const ScanOptions& options, std::optional<AiBatchSender> ai,
                              const CancelFlag& cancel, const SmartScanSettings& settings,
                              ScanMemory& memory) {
  SmartScan scan(ctx, scan_id, options, cancel, settings);
  // `ai` lives until this function returns, on every path: the channel then closes.
  return scan.run(ai, memory);
}

}  // namespace

ScanOutcome run_smart_scan_with(const AppContext& ctx, const std::string& scan_id,
                                const ScanOptions& options, std::optional<AiBatchSender> ai,
                                const CancelFlag& cancel, const SmartScanSettings& settings) {
  ScanMemory memory;
  return run_smart_scan_in(ctx, scan_id, options, std::move(ai), cancel, settings, memory);
}

ScanOutcome run_smart_scan(const AppContext& ctx, const std::string& scan_id,
                           const ScanOptions& options, std::optional<AiBatchSender> ai,
                           const CancelFlag& cancel, ScanMemory& memory) {
  // The temporary settings live until this full expression ends, which covers the whole scan;
  // `SmartScan` holds only a reference to them.
  return run_smart_scan_in(ctx, scan_id, options, std::move(ai), cancel, SmartScanSettings{},
                           memory);
}

}  // namespace pt
