/*
 * Sets up a disposable world for clean jobs and reads back what they did. The constructor wires
 * the recording event sink and the moving Trash into the context as shared pointers, so a test
 * sees through its own members what the job did through ctx. item and job build input by hand,
 * without a scan or an id lookup, while progress and log_lines_with read the results.
 */
#include "commands/clean/clean_job_fixture.hpp"

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "lib/prefs.hpp"
#include "support/command_context.hpp"
#include "support/todays_log.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace pt::test {

MovingTrash::MovingTrash(std::string folder) : folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
}

std::expected<void, RemovalError> MovingTrash::move_to_trash(const TrashSource& item) {
  if (!error.empty()) return std::unexpected(RemovalError{RemovalError::Kind::Failed, error});
  // One lock spans choosing the name, the rename and the record. The prefix is the number of
  // earlier moves, so two items called x become 0-x and 1-x instead of overwriting each other.
  std::lock_guard lock(mutex_);
  std::string to = folder_ + "/" + std::to_string(moved_.size()) + "-" + item.name;
  // Renaming relative to the open parent folder still reaches the pinned item if its path has been
  // swapped meanwhile, and a link is moved itself, not followed.
  if (::renameat(item.parent_fd, item.name.c_str(), AT_FDCWD, to.c_str()) != 0)
    return std::unexpected(RemovalError{RemovalError::Kind::Failed, os_error_text(errno)});
  moved_.push_back(item.path);
  return {};
}

std::vector<std::string> MovingTrash::moved() const {
  std::lock_guard lock(mutex_);
  return moved_;
}

CleanJobFixture::CleanJobFixture() {
  std::filesystem::create_directories(outside + "/dir/deep");
  std::ofstream(outside + "/dir/keep.txt") << "keep me";
  std::ofstream(outside + "/dir/deep/k2") << "and me";
  std::ofstream(outside + "/f") << "outside file";
  ctx = make_command_context();
  ctx.events = events;
  ctx.trash = trash;
  ctx.pool = std::make_shared<BlockingPool>();
  // Keeps system locations inside the temporary root, away from the real machine.
  ctx.roots = SystemRoots(home.root() + "/sys");
}

CleanItem CleanJobFixture::item(const std::string& path, std::uint64_t size,
                                const std::string& kind) const {
  CleanItem it;
  // The id holds the expanded path while path keeps its stored form, so "~/c/x" stays as written
  // but its id contains the full home path.
  it.id = "cat:" + expand_tilde(path);
  it.name = path_file_name(path);
  it.path = path;
  it.size = size;
  it.safety = Safety::safe;
  it.kind = kind;
  it.removable = true;
  it.selected = true;
  return it;
}

CleanJob CleanJobFixture::job(std::vector<CleanItem> items, CleanMode mode, bool dry_run) const {
  CleanJob j;
  j.job_id = uuid_v4();
  j.items = std::move(items);
  j.mode = mode;
  j.dry_run = dry_run;
  // Tests may still change these preferences, such as the excluded paths, before running the job.
  j.prefs = default_prefs();
  return j;
}

std::vector<Json> CleanJobFixture::progress() const {
  std::vector<Json> out;
  // Other events share the recorder, so only the clean job's own are parsed.
  for (const auto& e : events->events())
    if (e.name == "clean-progress") out.push_back(Json::parse(e.payload_json));
  return out;
}

int CleanJobFixture::log_lines_with(const std::string& text) const {
  return static_cast<int>(todays_log_lines_with(text).size());
}

}  // namespace pt::test
