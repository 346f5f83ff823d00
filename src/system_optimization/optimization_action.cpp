/*
 * Holds the fixed catalogue of maintenance actions as a compile-time table and hands it out as a
 * read-only view. The identifiers of the network and database actions equal the names of the
 * functions that carry them out, so a renamed identifier has to be changed wherever it is matched.
 */
#include "system_optimization/optimization_action.hpp"

#include <array>

namespace pt {
namespace {

// The size is written out: a 24th entry without raising it does not compile, while removing one
// without lowering it leaves an empty entry at the end. Values are matched to fields by position,
// so two swapped strings or flags still compile. The first flag is true for the five network
// actions, which run privileged commands, and false for the four sqlite3 ones, which do not; keep
// it in step when an action gains or loses such a command.
constexpr std::array<OptimizationAction, 23> kActions{{
    {"system_maintenance", "DNS & Spotlight Check", "Refresh DNS cache & verify Spotlight status",
     "maintenance", "low", true, true},
    {"cache_refresh", "Finder Cache Refresh", "Refresh QuickLook thumbnails & icon services cache",
     "performance", "low", false, true},
    {"saved_state_cleanup", "App State Cleanup", "Remove old saved application states (30+ days)",
     "storage", "low", false, true},
    {"fix_broken_configs", "Broken Config Repair", "Fix corrupted preferences files", "maintenance",
     "low", false, true},
    {"network_optimization", "Network Cache Refresh", "Optimize DNS cache & restart mDNSResponder",
     "performance", "low", true, true},
    {"sqlite_vacuum", "Database Optimization",
     "Compress SQLite databases for Mail, Safari & Messages", "performance", "low", false, true},
    {"launch_services_rebuild", "LaunchServices Repair",
     "Repair Open With menu & file associations", "maintenance", "low", false, true},
    {"font_cache_rebuild", "Font Cache Rebuild", "Rebuild font database to fix rendering issues",
     "maintenance", "low", true, true},
    {"dock_refresh", "Dock Refresh", "Fix broken icons and visual glitches in the Dock",
     "performance", "low", false, true},
    {"prevent_network_dsstore", "Prevent Finder .DS_Store",
     "Stop writing .DS_Store on network and USB volumes", "maintenance", "low", false, true},
    {"memory_pressure_relief", "Memory Optimization",
     "Release inactive memory when pressure is high", "performance", "low", true, true},
    {"network_stack_optimize", "Network Stack Refresh",
     "Flush routing table and ARP cache when network checks fail", "performance", "low", true,
     true},
    {"disk_permissions_repair", "Permission Repair", "Fix user directory permission issues",
     "permissions", "medium", true, true},
    {"bluetooth_reset", "Bluetooth Refresh", "Restart Bluetooth module when safe", "performance",
     "low", true, true},
    {"spotlight_index_optimize", "Spotlight Optimization", "Rebuild index if search is slow",
     "performance", "low", true, true},
    {"periodic_maintenance", "Periodic Maintenance",
     "Run macOS daily/weekly/monthly maintenance scripts if stale", "maintenance", "low", true,
     true},
    {"shared_file_list_repair", "Shared File Lists",
     "Repair corrupted Finder favorites and file lists", "maintenance", "low", false, true},
    {"disk_verify", "Disk Health", "Verify filesystem integrity", "maintenance", "disabled", false,
     false},
    {"login_items_audit", "Login Items", "Audit login items for broken entries", "startup", "low",
     false, false},
    {"quarantine_cleanup", "Quarantine Database Cleanup",
     "Clear Gatekeeper download tracking history", "maintenance", "low", false, true},
    {"launch_agents_cleanup", "Launch Agents Cleanup",
     "Remove broken LaunchAgents whose binaries no longer exist", "startup", "low", false, true},
    {"notification_cleanup", "Notifications",
     "Clean old delivered notifications when database is large", "maintenance", "low", false, true},
    {"coreduet_cleanup", "Usage Data", "Clean old usage tracking data when database is large",
     "maintenance", "low", false, true},
}};

}  // namespace

// The view points into the constant table, which lives as long as the program, so callers may keep
// it and nothing is copied. Entries come in table order, with system_maintenance ahead of
// network_optimization; run in that order, the second finds the DNS cache already flushed if the
// first succeeded.
std::span<const OptimizationAction> optimization_actions() {
  return kActions;
}

}  // namespace pt
