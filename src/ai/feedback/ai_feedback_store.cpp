/*
 * Keeps reactions in one JSON list and a condensed summary beside it. record_ai_feedback takes the
 * lock, reads the list, adds the cleaned record, writes the list, then derives and writes the
 * summary. The load functions take no lock and answer a failure with an empty list or a computed
 * summary, while recording reports its errors.
 */
#include "ai/feedback/ai_feedback_store.hpp"

#include <chrono>

#include "lib/log_files.hpp"
#include "lib/store_lock.hpp"
#include "lib/stored_file.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/files.hpp"
#include "util/ids.hpp"
#include "util/record_fields.hpp"
#include "util/text.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

constexpr const char* kFeedbackFile = "ai-feedback.json";
constexpr const char* kSummaryFile = "ai-feedback-summary.json";

// The folder is made first because it may not exist yet when the first reaction is recorded.
Status write_data_json(const std::string& path, const Json& value) {
  if (auto made = create_dirs(path_parent(path)); !made) return made;
  return write_file_atomic(path, to_pretty(value));
}

using FeedbackRecords = std::vector<AiRecommendationFeedback>;

Result<FeedbackRecords> read_feedback_text(std::string_view text) {
  return read_json_text(text, list_of(read_ai_feedback_record));
}

}  // namespace

std::vector<AiRecommendationFeedback> load_ai_feedback() {
  auto path = app_data_file(kFeedbackFile);
  if (!path) return {};
  auto stored = read_stored_file<FeedbackRecords>(*path, kMaxFeedbackBytes, read_feedback_text);
  if (!stored) return {};
  return std::move(stored->value);
}

AiFeedbackSummary load_ai_feedback_summary() {
  if (auto path = app_data_file(kSummaryFile)) {
    // Two checks, since the read can fail or succeed without any text. In both cases, and when the
    // text does not parse, the summary is computed from the records.
    if (auto text = read_file_up_to(*path, kMaxFeedbackBytes); text && *text) {
      auto summary = read_json_text(**text, read_ai_feedback_summary);
      if (summary) return std::move(*summary);
    }
  }
  return summarize_ai_feedback(load_ai_feedback());
}

Result<AiFeedbackSummary> record_ai_feedback(const AiRecommendationFeedbackRequest& request) {
  // One writer at a time, in this process and any other on the same home, keeps a
  // reaction from overwriting another's read-modify-write.
  auto lock = StoreLock::take();
  if (!lock) return fail(lock.error());
  auto feedback_path = app_data_file(kFeedbackFile);
  if (!feedback_path) return fail(feedback_path.error());
  auto records = read_stored_for_rewrite<FeedbackRecords>(*feedback_path, kMaxFeedbackBytes,
                                                          read_feedback_text, "ai.feedback");
  if (!records) return fail(records.error());  // never overwrite what could not be read
  records->insert(records->begin(),
                  make_ai_feedback_record(request, "fb_" + uuid_v4(),
                                          rfc3339_utc(std::chrono::system_clock::now())));
  // The new record sits at the front, so shrinking drops the oldest from the back: 501 records
  // become 500.
  if (records->size() > kMaxFeedbackRecords) records->resize(kMaxFeedbackRecords);

  // The list goes first because the summary can be derived from it again. If the summary write
  // then fails, the reaction is already kept although the caller gets an error.
  if (auto written =
          write_data_json(*feedback_path, list_to_json(*records, ai_feedback_record_to_json));
      !written)
    return fail(written.error());

  AiFeedbackSummary summary = summarize_ai_feedback(*records);
  auto summary_path = app_data_file(kSummaryFile);
  if (!summary_path) return fail(summary_path.error());
  if (auto written = write_data_json(*summary_path, ai_feedback_summary_record_json(summary));
      !written)
    return fail(written.error());

  log_backend("info", "ai.feedback", "AI recommendation feedback recorded",
              Json{{"cleanupStyle", summary.cleanup_style}, {"sampleSize", summary.sample_size}});
  return summary;
}

}  // namespace pt
