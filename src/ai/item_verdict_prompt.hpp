#pragma once
// The prompts of the two item verdicts: a fixed reviewer instruction, two line feeds,
// and the item's facts as compact JSON. Neither carries the item's id or path.
#include <string>
#include <string_view>

#include "ai/feedback/ai_feedback_summary.hpp"
#include "clean_plan/deep_clean_plan.hpp"
#include "scanner/scan_result.hpp"
#include "util/json.hpp"

namespace pt {

// Each whitespace-separated word that looks like a local path becomes "[local-path]";
// so does every later word of the line holding a "/" (a path with blanks in it).
std::string redact_evidence_line(std::string_view line);

SortedJson scan_item_payload(const ScanResult& scan, const Category& category,
                             const CleanItem& item, const AiFeedbackSummary& feedback);
SortedJson plan_item_payload(const DeepCleanPlan& plan, const DeepCleanItem& item,
                             const AiFeedbackSummary& feedback);

std::string scan_item_prompt(const SortedJson& payload);
std::string plan_item_prompt(const SortedJson& payload);

}  // namespace pt
