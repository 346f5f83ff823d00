#pragma once
// A fixture home for clean job tests: a recording event sink, a Trash that really
// moves items (into <root>/trash, from their pinned folder) and records their paths, an outside
// folder O that must survive everything, and scan items built the way the scan stores them.
#include <memory>
#include <string>
#include <vector>

#include "commands/clean/run_clean_job.hpp"
#include "platform/trash.hpp"
#include "support/temp_home.hpp"
#include "support/test_context.hpp"

namespace pt::test {

class MovingTrash : public Trash {
 public:
  explicit MovingTrash(std::string folder);
  std::expected<void, RemovalError> move_to_trash(const TrashSource& item) override;
  std::string trash_folder() const override { return folder_; }
  std::vector<std::string> moved() const;
  std::string error;  // when set, every move fails with it

 private:
  std::string folder_;
  mutable std::mutex mutex_;
  std::vector<std::string> moved_;
};

struct CleanJobFixture {
  TempHome home;
  std::string outside = home.root() + "/O";
  std::shared_ptr<RecordingEvents> events = std::make_shared<RecordingEvents>();
  std::shared_ptr<MovingTrash> trash = std::make_shared<MovingTrash>(home.root() + "/trash");
  AppContext ctx;

  CleanJobFixture();
  // A scan item for `path` as stored ("~/…" or absolute), with the scan's id form.
  CleanItem item(const std::string& path, std::uint64_t size,
                 const std::string& kind = "cache") const;
  CleanJob job(std::vector<CleanItem> items, CleanMode mode = CleanMode::trash,
               bool dry_run = false) const;
  std::vector<Json> progress() const;
  // Lines of today's log file that contain `text`.
  int log_lines_with(const std::string& text) const;
};

}  // namespace pt::test
