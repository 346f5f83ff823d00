#pragma once
// What every command body gets: the shared state, the event sink, the blocking pool
// and the platform services. Tests build one with fakes.
#include <memory>

#include "app_version.hpp"
#include "lib/blocking_pool.hpp"
#include "lib/events.hpp"
#include "lib/http_test_routes.hpp"
#include "platform/clock.hpp"
#include "platform/key_store.hpp"
#include "platform/launcher.hpp"
#include "platform/plist_reader.hpp"
#include "platform/process_runner.hpp"
#include "platform/system_info.hpp"
#include "platform/system_roots.hpp"
#include "platform/trash.hpp"
#include "state/app_state.hpp"

namespace pt {

inline constexpr const char* kProductName = "Pellacor Tarnel";

struct AppContext {
  std::shared_ptr<AppState> state;
  std::shared_ptr<EventSink> events;
  std::shared_ptr<BlockingPool> pool;
  std::shared_ptr<ProcessRunner> runner;
  // The macOS system programs (sysctl, diskutil, ...): a runner that starts nothing
  // off macOS. Memory, processor, disk and uptime facts come from `system_info`.
  std::shared_ptr<ProcessRunner> system_programs;
  std::shared_ptr<SystemInfo> system_info;
  std::shared_ptr<Clock> clock;
  std::shared_ptr<KeyStore> keys;
  std::shared_ptr<Launcher> launcher;
  std::shared_ptr<Trash> trash;
  std::shared_ptr<PlistReader> plist;
  SystemRoots roots;
  // Test-only routing of the AI subsystem's HTTP requests; empty in the programs.
  HttpTestRoutes http_routes;

  void emit(std::string_view name, const Json& payload) const noexcept {
    if (events) emit_event(*events, name, payload);
  }
  void emit_rendered(std::string_view name, const std::string& payload_json) const noexcept {
    if (events) emit_rendered_event(*events, name, payload_json);
  }
};

}  // namespace pt
