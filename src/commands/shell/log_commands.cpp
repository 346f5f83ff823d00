/*
 * Lets the page write into the program's log and learn where the logs are kept. A log request is
 * first checked field by field, then its level is normalized and the line is written under the
 * "frontend" source. Failures to read, write or make the folder go back to the caller as errors.
 */
#include "commands/shell/log_commands.hpp"

#include "commands/command_handlers.hpp"
#include "lib/log_files.hpp"
#include "util/files.hpp"
#include "util/record_reader.hpp"
#include "util/text.hpp"

namespace pt {

Result<FrontendLogRequest> read_frontend_log_request(const Json& value) {
  if (!value.is_object()) return fail(invalid_type(value, "struct FrontendLogRequest"));
  FrontendLogRequest req;
  bool has_level = false, has_message = false;
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    if (key == "level" || key == "message") {
      auto text = read_string(it.value());
      if (!text) return fail(text.error());
      (key == "level" ? req.level : req.message) = std::move(*text);
      (key == "level" ? has_level : has_message) = true;
    } else if (key == "target") {
      // A null target counts as absent, so cmd_log_frontend falls back to "app". A null level or
      // message gets no such pass and goes to read_string.
      if (it.value().is_null()) continue;
      auto text = read_string(it.value());
      if (!text) return fail(text.error());
      req.target = std::move(*text);
    } else if (key == "context") {
      req.context = it.value();
    }
  }
  // Checked after the loop, so a badly typed field is reported before a missing one; {} fails on
  // level, {"level":"info"} on message.
  if (!has_level) return fail("missing field `level`");
  if (!has_message) return fail("missing field `message`");
  return req;
}

Result<Json> cmd_log_frontend(AppContext&, ArgReader& args) {
  auto req = args.required<FrontendLogRequest>("request", read_frontend_log_request);
  if (!req) return fail(req.error());
  auto written = write_log_line(normalize_log_level(req->level), "frontend",
                                req->target.value_or("app"), req->message, req->context);
  if (!written) return fail(written.error());
  return Json(nullptr);
}

Result<Json> cmd_get_log_directory(AppContext&, ArgReader&) {
  auto dir = log_dir();
  if (!dir) return fail(dir.error());
  // Made before answering, so the folder exists even when nothing has been logged yet.
  if (auto made = create_dirs(*dir); !made) return fail("无法创建日志目录: " + made.error());
  return Json(lossy_utf8(*dir));
}

}  // namespace pt
