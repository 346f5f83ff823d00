#pragma once
// ai-feedback.json and ai-feedback-summary.json in the application data folder.
#include <cstdint>
#include <vector>

#include "ai/feedback/ai_feedback_record.hpp"
#include "ai/feedback/ai_feedback_summary.hpp"
#include "util/result.hpp"

namespace pt {

inline constexpr std::size_t kMaxFeedbackRecords = 500;
// A larger file (either of the two) is never read: far above 500 records.
inline constexpr std::uint64_t kMaxFeedbackBytes = 16ULL << 20;

// The kept records, newest first; any defect in the file gives the empty list.
std::vector<AiRecommendationFeedback> load_ai_feedback();
// The stored summary, else the one computed from the records (not written). Never fails.
AiFeedbackSummary load_ai_feedback_summary();
// Adds the record at the front (500 kept), writes both files whole and answers the new
// summary. Calls are serialised within the process and between processes (the store's
// lock), so two reactions never lose one another. A file that cannot be parsed (cut
// short, trailing bytes, a record of the wrong type) is moved aside with an error line
// first; one that cannot be read (a folder, a FIFO) is left as it is and its error
// answered.
Result<AiFeedbackSummary> record_ai_feedback(const AiRecommendationFeedbackRequest& request);

}  // namespace pt
