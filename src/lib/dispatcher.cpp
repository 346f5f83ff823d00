/*
 * Looks up a command by name, wraps its arguments in an ArgReader and runs it, either on the
 * calling thread or on the pool. Both invoke forms meet in run, which turns exceptions from the
 * command body into rejections.
 */
#include "lib/dispatcher.hpp"

#include <memory>

namespace pt {

const CommandSpec* find_command(std::string_view name) {
  for (const auto& spec : command_table())
    if (spec.name == name) return &spec;
  return nullptr;
}

void Dispatcher::invoke(const std::string& command, std::string_view args_text, Reply reply) {
  const CommandSpec* spec = find_command(command);
  if (!spec) {
    reply(fail("Command " + command + " not found"));
    return;
  }
  ParseOptions options;
  options.allow_duplicate_top_keys = true;
  auto parsed = parse_json(args_text.empty() ? std::string_view("{}") : args_text, options);
  if (parsed) {
    run(*spec, ArgReader(command, std::move(*parsed)), std::move(reply));
  } else {
    // Malformed arguments do not end the call here: the command still runs, with a reader that
    // carries the parse error.
    run(*spec, ArgReader(command, parsed.error()), std::move(reply));
  }
}

void Dispatcher::invoke_json(const std::string& command, Json args, Reply reply) {
  const CommandSpec* spec = find_command(command);
  if (!spec) {
    reply(fail("Command " + command + " not found"));
    return;
  }
  run(*spec, ArgReader(command, std::move(args)), std::move(reply));
}

void Dispatcher::run(const CommandSpec& spec, ArgReader reader, Reply reply) {
  if (spec.mode == RunMode::InPlace) {
    Result<Json> outcome = fail("");
    try {
      outcome = spec.fn(context_, reader);
    } catch (const std::exception& e) {
      outcome = fail(e.what());
    } catch (...) {
      outcome = fail("unexpected failure");
    }
    // Called outside the try block, so an exception thrown by the reply itself cannot lead to a
    // second reply.
    reply(std::move(outcome));
    return;
  }
  // The lambda's captures are const, yet fn needs a mutable ArgReader; the shared pointer gives
  // that, and copies of the job share one reader.
  auto shared_reader = std::make_shared<ArgReader>(std::move(reader));
  // Only the pointer is captured, so the context must outlive every queued job. The spec is
  // copied, but its string views still refer to the caller's text.
  AppContext* context = &context_;
  // The reply is copied in: a job the pool cannot take is answered here instead.
  Status queued = context_.pool->submit([spec, context, shared_reader, reply] {
    Result<Json> outcome = fail("");
    try {
      outcome = spec.fn(*context, *shared_reader);
    } catch (const std::exception& e) {
      outcome = fail(std::string(spec.failure_prefix) + ": task panicked: " + e.what());
    } catch (...) {
      outcome = fail(std::string(spec.failure_prefix) + ": task panicked");
    }
    reply(std::move(outcome));
  });
  if (!queued) reply(fail(std::string(spec.failure_prefix) + ": " + queued.error()));
}

}  // namespace pt
