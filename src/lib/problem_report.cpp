/*
 * Copies one day's log into a support folder and tries to open a mail draft that refers to the
 * copy. prepare_problem_report works in strict order: log the request, find the log, open the
 * folder, write the copy, then compose. Failures up to the copy are returned as errors, while a
 * mail failure only changes the result's flag and message.
 */
#include "lib/problem_report.hpp"

#include "lib/log_files.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/files.hpp"
#include "util/own_folder.hpp"
#include "util/percent_encode.hpp"
#include "util/replace_file.hpp"
#include "util/text.hpp"

namespace pt {

// Subject and body are percent-encoded because a raw "&" or line break in them, for example in the
// path, would break up the link's query. The address goes in unchanged.
std::string problem_report_mailto(const std::string& address, const std::string& subject,
                                  const std::string& copy_path) {
  std::string body = "请描述你遇到的问题：\n\n\n当天日志已准备好：" + copy_path +
                     "\n如果邮件客户端没有自动附上附件，请将这个文件附上后发送。";
  return "mailto:" + address + "?subject=" + percent_encode(subject) +
         "&body=" + percent_encode(body);
}

Result<ProblemReportResult> prepare_problem_report(Launcher& launcher, const std::string& date) {
  // When the date is today's, this append also creates the log file if there was none, so the
  // existence check below can succeed.
  if (auto logged = write_log_line("info", "frontend", "support", "Problem report requested");
      !logged)
    return fail(logged.error());
  auto logs = log_dir();
  if (!logs) return fail(logs.error());
  std::string source = path_join(*logs, date + ".txt");
  if (!path_exists(source)) return fail("没有找到 " + date + " 的日志");

  auto data = app_data_dir();
  if (!data) return fail(data.error());
  std::string support = path_join(*data, "support");
  auto folder = open_own_folder(support);
  if (!folder) {
    log_backend("error", "support", "Problem report folder could not be opened",
                Json{{"error", folder.error()}});
    return fail("无法创建报告目录: " + folder.error());
  }
  std::string name = "pellacor-tarnel-log-" + date + ".txt";
  std::string copy = path_join(support, name);
  auto bytes = read_file(source);
  if (!bytes) return fail("准备当天日志失败: " + bytes.error());
  // Written by name into the opened folder; the name must match the last part of `copy`, which the
  // draft and the result show.
  if (auto written = replace_file_at(folder->get(), name, *bytes); !written)
    return fail("准备当天日志失败: " + written.error());

  // From here on the call always answers; only whether a draft opened varies.
  std::string subject = "Pellacor Tarnel 问题反馈 " + date;
  bool opened =
      launcher.compose_mail(MailDraft{kSupportEmail, subject, "请描述你遇到的问题：\n\n", copy})
          .has_value();
  // Tried only after compose_mail fails. The link passes no attachment, so its body names the
  // copy's path and asks the user to attach it.
  if (!opened)
    opened = launcher.open_url(problem_report_mailto(kSupportEmail, subject, copy)).has_value();

  ProblemReportResult result;
  result.support_email = kSupportEmail;
  // A path may hold bytes that are not UTF-8, which JSON text cannot carry.
  result.log_path = lossy_utf8(copy);
  result.mail_opened = opened;
  result.message =
      opened ? "已打开邮件草稿，并附上当天日志。" : "当天日志已准备好，但邮件客户端未能自动打开。";
  return result;
}

Json problem_report_result_to_json(const ProblemReportResult& r) {
  Json out = Json::object();
  out["supportEmail"] = r.support_email;
  out["logPath"] = r.log_path;
  out["mailOpened"] = r.mail_opened;
  out["message"] = r.message;
  return out;
}

}  // namespace pt
