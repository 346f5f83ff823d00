#pragma once
// The problem report: today's log copied to support/pellacor-tarnel-log-{date}.txt and
// a mail draft to the support address with the copy attached ("mailto:" link when no
// draft can be opened).
#include <string>
#include <string_view>

#include "platform/launcher.hpp"
#include "util/json.hpp"
#include "util/percent_encode.hpp"

namespace pt {

// Shared with the page's own fallback link.
inline constexpr const char* kSupportEmail = "support@pellacor.app";

struct ProblemReportResult {
  std::string support_email;
  std::string log_path;
  bool mail_opened = false;
  std::string message;
};

// "mailto:{address}?subject={}&body={}": the address as is, the rest encoded.
std::string problem_report_mailto(const std::string& address, const std::string& subject,
                                  const std::string& copy_path);

// `date` is today's local date ("%Y-%m-%d").
Result<ProblemReportResult> prepare_problem_report(Launcher& launcher, const std::string& date);

Json problem_report_result_to_json(const ProblemReportResult& result);

}  // namespace pt
