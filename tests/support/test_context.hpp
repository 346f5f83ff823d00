#pragma once
// A command context for one test: fresh state, a recording event sink, and a
// blocking call helper that waits for in-place and spawned commands alike.
#include <string>
#include <vector>

#include "lib/app_context.hpp"
#include "lib/dispatcher.hpp"
#include "support/recording_event_sink.hpp"

namespace pt::test {

class TestContext {
 public:
  // `system_root` moves the fixed system locations under a folder ("" = the real ones).
  explicit TestContext(const std::string& system_root = "");
  AppContext& context() { return context_; }
  RecordingEvents& events() { return *events_; }
  // Calls a command through the dispatcher and waits for its one answer.
  Result<Json> call(const std::string& command, const Json& args = Json::object());
  // The same with the argument object given as JSON text (may be malformed).
  Result<Json> call_text(const std::string& command, const std::string& args_text);

 private:
  std::shared_ptr<RecordingEvents> events_;
  AppContext context_;
};

}  // namespace pt::test
