#pragma once
// Answers the page's named commands. In-place commands run to their end on the
// calling (main) thread; spawned ones run on the blocking pool. Every call is
// answered exactly once; an exception escaping a body becomes a rejection.
#include <functional>
#include <string>
#include <string_view>

#include "lib/app_context.hpp"
#include "lib/arg_reader.hpp"

namespace pt {

using CommandFn = Result<Json> (*)(AppContext&, ArgReader&);

enum class RunMode { InPlace, Spawned };

struct CommandSpec {
  std::string_view name;
  RunMode mode;
  std::string_view failure_prefix;  // spawned only: "{prefix}: {description}"
  CommandFn fn;
};

// The 39 commands, in table order.
const std::vector<CommandSpec>& command_table();
const CommandSpec* find_command(std::string_view name);

// Receives the answer: a value, or a rejection text. May be called from any thread.
using Reply = std::function<void(Result<Json>)>;

class Dispatcher {
 public:
  explicit Dispatcher(AppContext& context) : context_(context) {}
  // `args_text` is the JSON text of the argument object.
  void invoke(const std::string& command, std::string_view args_text, Reply reply);
  void invoke_json(const std::string& command, Json args, Reply reply);
  // Runs one command of any table (tests pass their own specs).
  void run(const CommandSpec& spec, ArgReader reader, Reply reply);

 private:
  AppContext& context_;
};

}  // namespace pt
