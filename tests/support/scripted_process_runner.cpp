/*
 * Answers each run from a script and logs it, so a test can check which programs were asked for.
 * Set-up calls fill two tables, one keyed by program and arguments, one by program alone; run()
 * consults them in that order and falls back to `outcome`. A single mutex covers the whole of
 * run(), while the set-up calls and log readers take no lock and belong before or after concurrent
 * runs.
 */
#include "support/scripted_process_runner.hpp"

namespace pt::test {

std::string RecordedRun::line() const {
  std::string out = program;
  for (const auto& arg : args) out += " " + arg;
  return out;
}

Reply exits(int code, std::string out) {
  return ProcessOutput{code, false, std::move(out), ""};
}

Reply cannot_start() {
  return fail("No such file or directory (os error 2)");
}

Reply times_out() {
  return ProcessOutput{-1, true, "", ""};
}

Result<ProcessOutput> ScriptedProcessRunner::run(const std::string& program,
                                                 const std::vector<std::string>& args,
                                                 std::chrono::milliseconds timeout) {
  std::lock_guard lock(mutex_);
  runs.push_back({program, args, timeout});
  // The mutex is still held here, so the callback must not call run() or hand_off() on this same
  // runner.
  if (before_reply) before_reply(runs.back());
  if (auto it = exact_.find({program, args}); it != exact_.end() && !it->second.replies.empty()) {
    Script& script = it->second;
    // Clamping the index repeats the last reply: with replies A and B, `next` values 0, 1, 2 give
    // A, B, B.
    const Reply& reply = script.replies[std::min(script.next, script.replies.size() - 1)];
    ++script.next;
    return reply;
  }
  if (auto it = by_program_.find(program); it != by_program_.end()) return it->second;
  return outcome;
}

void ScriptedProcessRunner::on(const std::string& program, const std::vector<std::string>& args,
                               std::vector<Reply> replies) {
  // Replaces an earlier script for the same key and starts again at its first reply, whereas
  // reply_to() appends and keeps the position.
  exact_[{program, args}] = Script{std::move(replies), 0};
}

ScriptedProcessRunner& ScriptedProcessRunner::reply_to(const std::vector<std::string>& argv,
                                                       Reply reply) {
  Script& script = exact_[{argv.front(), std::vector<std::string>(argv.begin() + 1, argv.end())}];
  script.replies.push_back(std::move(reply));
  return *this;
}

void ScriptedProcessRunner::on_program(const std::string& program, Reply reply) {
  by_program_.insert_or_assign(program, std::move(reply));
}

std::vector<std::string> ScriptedProcessRunner::lines() const {
  std::vector<std::string> out;
  for (const auto& run : runs) out.push_back(run.line());
  return out;
}

std::vector<std::string> ScriptedProcessRunner::lines_of(const std::string& program) const {
  std::vector<std::string> out;
  for (const auto& run : runs)
    if (run.program == program) out.push_back(run.line());
  return out;
}

}  // namespace pt::test
