/*
 * Maintains SQLite files by running the sqlite3 program on them, never through the library. Each
 * action checks its preconditions, measures the database, and returns early when there is too
 * little to gain. The dry-run return comes after those read-only checks and before the first
 * changing statement, so a preview reports the figures a real run would start from. The exit
 * status of sqlite3 then decides between applied and warning. The actions share no state and can
 * run in any order.
 */
#include "system_optimization/database_actions.hpp"

#include <sys/stat.h>

#include "scanner/scan_paths.hpp"
#include "system_optimization/action_files.hpp"
#include "system_optimization/maintenance_numbers.hpp"
#include "system_optimization/program_output_checks.hpp"
#include "system_optimization/program_runs.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::uint64_t kVacuumSizeLimit = 104857600;         // 100 MiB, still compacted
// The two clean-up sizes are lower bounds compared with "<", so a database of exactly this size is
// cleaned.
constexpr std::uint64_t kNotificationCleanupSize = 52428800;  // 50 MiB
constexpr std::uint64_t kKnowledgeCleanupSize = 104857600;    // 100 MiB
constexpr const char* kSqliteUnavailable = "sqlite3 unavailable";

// stat follows links, so a link to a regular file passes. A path with an embedded NUL is refused
// first, because c_str() would end at the NUL and a different, shorter path would be examined.
bool regular_file_followed(const std::string& path) {
  struct stat st {};
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

// Ignored leaves no trace in the result, Skipped is counted in skippedCount, and Compact puts the
// file on the list to vacuum.
enum class VacuumCheck { Ignored, Skipped, Compact };

// The checks run from cheap to costly: file status, name and size first, then three program runs.
// The integrity check reads the whole database, so it comes last and the size limit bounds its
// work.
VacuumCheck check_vacuum_candidate(const MaintenanceEnv& env, const std::string& path) {
  if (!regular_file_followed(path)) return VacuumCheck::Ignored;
  std::string text = lossy_utf8(path);
  // The pattern "Envelope Index*" also matches companions such as "Envelope Index-wal". They are
  // parts of a database, not databases, so they are not counted as skipped either.
  if (text.ends_with("-wal") || text.ends_with("-shm")) return VacuumCheck::Ignored;
  if (file_size_or_zero(path) > kVacuumSizeLimit) return VacuumCheck::Skipped;
  if (run_capture_text(env.runner, "file", {path}).find("SQLite") == std::string::npos)
    return VacuumCheck::Skipped;
  // One call prints both figures, the total pages and the free pages. VACUUM gains space from the
  // free ones, so a file with few of them is not worth rewriting.
  if (barely_fragmented(run_capture_text(env.runner, "sqlite3",
                                         {path, "PRAGMA page_count; PRAGMA freelist_count;"})))
    return VacuumCheck::Skipped;
  // SQLite answers "ok" for a sound database. Output without it, empty output included, keeps
  // VACUUM away from the file.
  if (run_capture_text(env.runner, "sqlite3", {path, "PRAGMA integrity_check;"}).find("ok") ==
      std::string::npos)
    return VacuumCheck::Skipped;
  return VacuumCheck::Compact;
}

}  // namespace

ActionOutcome sqlite_vacuum(ActionRunOptions& options, const MaintenanceEnv& env) {
  if (!command_exists(env.runner, "sqlite3")) return ActionOutcome::skipped(kSqliteUnavailable);
  // This comes before the dry-run test, so a preview also returns the warning while one of these
  // applications is open. VACUUM needs the database to itself and could fail against an open
  // connection.
  auto running = running_processes(env.runner, {"Mail", "Safari", "Messages"});
  if (!running.empty())
    return ActionOutcome::warning("关闭这些应用后再优化数据库: " + joined_names(running));
  std::vector<std::string> databases;
  std::uint64_t skipped = 0;
  if (env.home)
    for (const char* pattern :
         {"Library/Mail/V*/MailData/Envelope Index*", "Library/Messages/chat.db",
          "Library/Safari/History.db", "Library/Safari/TopSites.db"})
      for (auto& match : expand_path_pattern(path_join(*env.home, pattern))) {
        // The check must finish before the move below, which empties the matched path.
        switch (check_vacuum_candidate(env, match)) {
          case VacuumCheck::Ignored:
            break;
          case VacuumCheck::Skipped:
            ++skipped;
            break;
          case VacuumCheck::Compact:
            databases.push_back(std::move(match));
            break;
        }
      }
  // With one file over the size limit and two barely fragmented, the list is empty and the message
  // says "3 skipped".
  if (databases.empty())
    return ActionOutcome::already_optimal("All databases already optimized (" +
                                          std::to_string(skipped) + " skipped)")
        .with_metric("databaseCount", std::uint64_t{0})
        .with_metric("skippedCount", skipped);
  if (options.dry_run)
    return ActionOutcome::would_apply("将优化 " + std::to_string(databases.size()) +
                                      " 个 Mail/Safari/Messages 数据库")
        .with_metric("databaseCount", std::uint64_t{databases.size()})
        .with_metric("skippedCount", skipped);
  // A failed database does not stop the rest, and done + failed equals the length of the list.
  // Three databases with one locked give done 2 and failed 1, hence a warning. databaseCount then
  // holds the 2 compacted, while a dry run reports the 3 candidates.
  std::uint64_t done = 0, failed = 0;
  for (const auto& database : databases) {
    if (run_succeeds(env.runner, "sqlite3", {database, "VACUUM;"}))
      ++done;
    else
      ++failed;
  }
  auto outcome = failed == 0
                     ? ActionOutcome::applied("已优化 " + std::to_string(done) + " 个数据库")
                     : ActionOutcome::warning("已优化 " + std::to_string(done) + " 个数据库，" +
                                              std::to_string(failed) + " 个失败");
  return std::move(outcome)
      .with_metric("databaseCount", done)
      .with_metric("failedCount", failed)
      .with_metric("skippedCount", skipped);
}

ActionOutcome quarantine_cleanup(ActionRunOptions& options, const MaintenanceEnv& env) {
  if (!command_exists(env.runner, "sqlite3")) return ActionOutcome::skipped(kSqliteUnavailable);
  if (!env.home) return ActionOutcome::skipped(kNoHomeFolder);
  constexpr const char* kClean = "Quarantine database already clean";
  std::string database =
      path_join(*env.home, "Library/Preferences/com.apple.LaunchServices.QuarantineEventsV2");
  if (!path_exists(database))
    return ActionOutcome::already_optimal(kClean).with_metric("rowCount", std::uint64_t{0});
  // The count arrives as text such as "42\n", which the parser trims to 42. Text that is not a
  // plain number becomes 0, and the delete is then not reached.
  const std::uint64_t rows =
      parse_unsigned_text(run_capture_text(env.runner, "sqlite3",
                                           {database, "SELECT COUNT(*) FROM LSQuarantineEvent;"}))
          .value_or(0);
  if (rows == 0) return ActionOutcome::already_optimal(kClean).with_metric("rowCount", rows);
  if (options.dry_run)
    return ActionOutcome::would_apply("将清理 " + std::to_string(rows) +
                                      " 条 Gatekeeper download tracking history")
        .with_metric("rowCount", rows);
  // DELETE merely marks pages as free inside the file; the VACUUM after it gives the space back.
  // The message uses the row count taken before the delete.
  auto outcome =
      run_succeeds(env.runner, "sqlite3", {database, "DELETE FROM LSQuarantineEvent; VACUUM;"})
          ? ActionOutcome::applied("Quarantine history cleared (" + std::to_string(rows) +
                                   " entries)")
          : ActionOutcome::warning("Quarantine database cleanup failed");
  return std::move(outcome).with_metric("rowCount", rows);
}

ActionOutcome notification_cleanup(ActionRunOptions& options, const MaintenanceEnv& env) {
  constexpr const char* kNotFound = "Notification Center database not found";
  std::string user_dir = run_capture_text(env.runner, "getconf", {"DARWIN_USER_DIR"});
  // Without an absolute folder the database path would be relative to the working
  // folder, and the clean-up would act on whatever file lies there.
  if (user_dir.empty() || user_dir[0] != '/') return ActionOutcome::skipped(kNotFound);
  std::string database = path_join(user_dir, "com.apple.notificationcenter/db2/db");
  if (!path_exists(database)) return ActionOutcome::skipped(kNotFound);
  // Just the main file is measured here, whereas coreduet_cleanup adds the companion files.
  const std::uint64_t bytes = file_size_or_zero(database);
  const std::string size = format_size_mb_gb(bytes);
  // The comparison uses bytes, not the rounded text: 52428799 and 52428800 both print as "50.0
  // MB", but only the second is cleaned.
  if (bytes < kNotificationCleanupSize)
    return ActionOutcome::already_optimal("Notification Center database is healthy (" + size + ")")
        .with_metric("databaseBytes", bytes);
  if (options.dry_run)
    return ActionOutcome::would_apply("将清理 Notification Center database (" + size + ")")
        .with_metric("databaseBytes", bytes);
  if (!run_succeeds(env.runner, "sqlite3", {database, kNotificationCleanupSql}))
    return ActionOutcome::warning("Notification Center cleanup skipped (database busy or locked)")
        .with_metric("databaseBytes", bytes);
  // Reached only after a successful clean-up, so a busy database leaves the process running. The
  // result of killall does not change the outcome.
  run_for_effect(env.runner, "killall", {"NotificationCenter"});
  return ActionOutcome::applied("Notification Center database cleaned (was " + size + ")")
      .with_metric("databaseBytes", bytes);
}

ActionOutcome coreduet_cleanup(ActionRunOptions& options, const MaintenanceEnv& env) {
  if (!env.home) return ActionOutcome::skipped(kNoHomeFolder);
  std::string database =
      path_join(*env.home, "Library/Application Support/Knowledge/knowledgeC.db");
  if (!path_exists(database)) return ActionOutcome::skipped("Knowledge database not found");
  // Recent writes can sit in the write-ahead log, so the three files are added up. A 60 MiB
  // database with a 45 MiB log makes 105 MiB and passes the limit, though neither file does alone.
  // A missing companion adds nothing.
  std::uint64_t bytes = 0;
  for (const std::string& part : {database, database + "-wal", database + "-shm"})
    if (path_exists(part)) bytes += file_size_or_zero(part);
  const std::string size = format_size_mb_gb(bytes);
  if (bytes < kKnowledgeCleanupSize)
    return ActionOutcome::already_optimal("Knowledge database is healthy (" + size + ")")
        .with_metric("databaseBytes", bytes);
  if (options.dry_run)
    return ActionOutcome::would_apply("将清理 Knowledge database (" + size + ")")
        .with_metric("databaseBytes", bytes);
  // The write-ahead log and shared-memory files belong to SQLite; they stay.
  auto outcome =
      run_succeeds(env.runner, "sqlite3", {database, kKnowledgeCleanupSql})
          ? ActionOutcome::applied("Knowledge database cleaned (was " + size + ")")
          : ActionOutcome::warning("Knowledge database cleanup skipped (database busy or locked)");
  return std::move(outcome).with_metric("databaseBytes", bytes);
}

}  // namespace pt
