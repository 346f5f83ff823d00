#pragma once
// The options of one run of the maintenance actions. The run may change them:
// `dns_flushed` carries the first DNS flush's result to the later DNS action.
namespace pt {

struct ActionRunOptions {
  bool dry_run = true;      // assess only; nothing is changed
  bool allow_sudo = false;  // in an execution, rows that need sudo may run
  bool enable_disk_verify = false;
  bool deep_checks = false;  // the Spotlight action times real searches
  bool dns_flushed = false;
};

}  // namespace pt
