/*
 * Turns a command's callback answer into a plain return value: the calling thread waits on a
 * future until the reply fulfils its promise.
 */
#include "support/test_context.hpp"

#include <future>

#include "lib/startup.hpp"

namespace pt::test {

TestContext::TestContext(const std::string& system_root)
    : events_(std::make_shared<RecordingEvents>()),
      context_(make_app_context(SystemRoots(system_root), events_)) {}

namespace {
Result<Json> wait_for(std::function<void(Reply)> start) {
  auto promise = std::make_shared<std::promise<Result<Json>>>();
  auto future = promise->get_future();
  // The lambda shares ownership of the promise, so the reply may be kept and called later from
  // another thread. A second call would make set_value throw.
  start([promise](Result<Json> outcome) { promise->set_value(std::move(outcome)); });
  return future.get();
}
}  // namespace

Result<Json> TestContext::call(const std::string& command, const Json& args) {
  Dispatcher dispatcher(context_);
  return wait_for([&](Reply reply) { dispatcher.invoke_json(command, args, std::move(reply)); });
}

Result<Json> TestContext::call_text(const std::string& command, const std::string& args_text) {
  Dispatcher dispatcher(context_);
  return wait_for([&](Reply reply) { dispatcher.invoke(command, args_text, std::move(reply)); });
}

}  // namespace pt::test
