// pellacor-scan-bench: one complete scan of $HOME, from start_scan to "scan-finished",
// through the same dispatcher, job and scanner as the programs; or, with --plan, one
// one-click plan (plan_deep_clean). Prints one summary line; the surrounding script
// measures the whole process.
//
//   HOME=<tree> XDG_DATA_HOME=<tree>/.local/share ... pellacor-scan-bench [--system-root DIR]
//     [--plan [--plan-out FILE]]   (the XDG folders inside the tree, as scan_bench.sh sets them)
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/dispatcher.hpp"
#include "lib/startup.hpp"

namespace {

// Times one scan or one plan from before the app context is built until the result is in, then
// prints a single summary line. For a scan, main() starts the job through the dispatcher and
// blocks on the sink, which keeps the closing event's name and payload under a mutex; the payload
// then goes through FinishedFigures, which counts while parsing. For a plan, run_plan() waits on
// the command's own answer instead. Both ways end in _exit, so the context and the dispatcher are
// not destroyed.
class FinishSink : public pt::EventSink {
 public:
  void deliver(const std::string& name, const std::string& payload) noexcept override {
    if (name != "scan-finished" && name != "scan-cancelled") return;
    std::lock_guard lock(mutex_);
    name_ = name;
    payload_ = payload;
    done_.notify_all();
  }

  std::pair<std::string, std::string> wait() {
    std::unique_lock lock(mutex_);
    // Testing name_ covers an event that arrived before the wait began, whose notification would
    // otherwise be missed.
    done_.wait(lock, [&] { return !name_.empty(); });
    return {name_, payload_};
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  std::string name_;
  std::string payload_;
};

// The figures the summary line prints, read from the "scan-finished" payload in one
// pass that checks the whole text is JSON without building its tree: the number of
// categories, the items in their "items" lists and "totalCleanable".
class FinishedFigures {
 public:
  bool null() { return value(); }
  bool boolean(bool) { return value(); }
  bool number_integer(pt::Json::number_integer_t v) {
    return number(v >= 0, static_cast<std::uint64_t>(v));
  }
  bool number_unsigned(pt::Json::number_unsigned_t v) { return number(true, v); }
  bool number_float(pt::Json::number_float_t v, const std::string&) {
    return number(v >= 0, static_cast<std::uint64_t>(v));
  }
  bool string(std::string&) { return value(); }
  bool binary(pt::Json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(false); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(true); }
  bool end_array() { return close(); }
  bool key(std::string& k) {
    // The key stays in the frame until the next one replaces it, so the value that follows can be
    // judged by it.
    frames_.back().key = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = e.what();
    return false;
  }

  std::size_t categories = 0;
  std::size_t items = 0;
  // Stays empty when the member is missing, which main() tells apart from a total of 0.
  std::optional<std::uint64_t> total_cleanable;
  const std::string& error() const { return error_; }

 private:
  // In {"categories":[{"items":[1,2]}],"totalCleanable":4096} the root opens as top, its list as
  // categories, the object inside as category and the inner list as items. That gives 1 category,
  // 2 items and a total of 4096. Values standing directly in a frame with the role other are not
  // counted.
  enum class Role { top, categories, category, items, other };
  struct Frame {
    Role role;
    std::string key;
  };

  // Counts a value by where it stands: in the categories list, or in a category's items.
  Role place() {
    if (frames_.empty()) return Role::top;
    const Frame& parent = frames_.back();
    if (parent.role == Role::categories) {
      ++categories;
      return Role::category;
    }
    if (parent.role == Role::items) ++items;
    return Role::other;
  }
  bool value() {
    (void)place();
    return true;
  }
  bool number(bool non_negative, std::uint64_t v) {
    // With one frame open the value belongs to the root, so a totalCleanable deeper down is
    // ignored.
    bool top_member = frames_.size() == 1 && frames_.back().key == "totalCleanable";
    (void)place();
    if (top_member) {
      // False stops the parse without an error text, so main() reports the total as missing.
      if (!non_negative) return false;
      total_cleanable = v;
    }
    return true;
  }
  bool open(bool array) {
    Role role = place();
    if (array && !frames_.empty()) {
      const Frame& parent = frames_.back();
      // Only arrays get here, so an object under either name keeps the role place() gave it.
      if (parent.role == Role::top && parent.key == "categories") role = Role::categories;
      if (parent.role == Role::category && parent.key == "items") role = Role::items;
    }
    // parent refers into frames_, so the role must be settled before this push, which may move the
    // frames.
    frames_.push_back(Frame{role, {}});
    return true;
  }
  bool close() {
    frames_.pop_back();
    return true;
  }

  std::vector<Frame> frames_;
  std::string error_;
};

int run_plan(pt::Dispatcher& dispatcher, std::chrono::steady_clock::time_point started,
             const std::string& out) {
  std::promise<pt::Result<pt::Json>> answer;
  dispatcher.invoke("plan_deep_clean", "{}",
                    [&](pt::Result<pt::Json> r) { answer.set_value(std::move(r)); });
  // Blocks until the callback has set the answer, on whatever thread it runs, which keeps the
  // promise it captured by reference alive until then.
  pt::Result<pt::Json> plan = answer.get_future().get();
  // Taken before the plan is written out, so --plan-out does not add to the time.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  started);
  if (!plan) {
    std::fprintf(stderr, "plan_deep_clean refused: %s\n", plan.error().c_str());
    _exit(1);
  }
  if (!out.empty()) {
    if (FILE* f = std::fopen(out.c_str(), "w")) {
      std::fputs(plan->dump(1).c_str(), f);
      std::fclose(f);
    }
  }
  std::size_t items = 0;
  for (const auto& g : (*plan)["groups"]) items += g["items"].size();
  std::printf("plan built in %lld ms: %zu groups, %zu items\n", static_cast<long long>(ms.count()),
              (*plan)["groups"].size(), items);
  // _exit does not flush stdio, so without this the summary could be lost when stdout is a pipe or
  // a file.
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  std::string system_root;
  bool plan = false;
  std::string plan_out;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--system-root") == 0 && i + 1 < argc) system_root = argv[++i];
    if (std::strcmp(argv[i], "--plan") == 0) plan = true;
    if (std::strcmp(argv[i], "--plan-out") == 0 && i + 1 < argc) plan_out = argv[++i];
  }
  auto started = std::chrono::steady_clock::now();
  auto sink = std::make_shared<FinishSink>();
  pt::AppContext ctx = pt::make_app_context(pt::SystemRoots(system_root), sink);
  pt::Dispatcher dispatcher(ctx);
  if (plan) return run_plan(dispatcher, started, plan_out);
  std::optional<pt::Result<pt::Json>> answer;
  dispatcher.invoke("start_scan", "{}", [&](pt::Result<pt::Json> r) { answer = std::move(r); });
  // Nothing waits for the answer, so a callback that has not run by the time invoke() returns
  // counts as a refusal. A good answer does not end the scan; that is learned from the sink.
  if (!answer || !*answer) {
    std::fprintf(stderr, "start_scan refused: %s\n",
                 answer ? answer->error().c_str() : "no answer");
    _exit(1);
  }
  auto [name, payload] = sink->wait();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  started);
  if (name != "scan-finished") {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), payload.c_str());
    _exit(1);
  }
  FinishedFigures figures;
  if (!pt::Json::sax_parse(payload, &figures) || !figures.total_cleanable) {
    std::fprintf(stderr, "scan-finished payload unreadable: %s\n",
                 figures.error().empty() ? "no totalCleanable" : figures.error().c_str());
    _exit(1);
  }
  std::printf("scan finished in %lld ms: %zu categories, %zu items, totalCleanable %llu\n",
              static_cast<long long>(ms.count()), figures.categories, figures.items,
              static_cast<unsigned long long>(*figures.total_cleanable));
  std::fflush(nullptr);
  // Pool threads are not awaited, as in the programs.
  _exit(0);
}
