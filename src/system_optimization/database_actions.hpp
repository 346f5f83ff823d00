#pragma once
// SQLite databases of the system and of Apple's applications, maintained through the
// sqlite3 program with fixed statements: compaction of the Mail, Safari and Messages
// databases, and clean-ups of the quarantine history, old notifications and old usage
// data.
#include "system_optimization/maintenance_action.hpp"

namespace pt {

// Old notifications: the database stores delivery times in seconds since 2001-01-01.
inline constexpr const char* kNotificationCleanupSql =
    "DELETE FROM record WHERE delivered_date < (strftime('%s','now','-30 days') - "
    "strftime('%s','2001-01-01')); VACUUM;";
inline constexpr const char* kKnowledgeCleanupSql =
    "DELETE FROM ZOBJECT WHERE ZCREATIONDATE < (strftime('%s','now','-90 days') - "
    "strftime('%s','2001-01-01')); VACUUM;";

ActionOutcome sqlite_vacuum(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome quarantine_cleanup(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome notification_cleanup(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome coreduet_cleanup(ActionRunOptions& options, const MaintenanceEnv& env);

}  // namespace pt
