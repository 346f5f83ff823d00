/*
 * Asks ps for rows without a header, turns the readable ones into process records and keeps the
 * busiest. collect_top_processes fetches the text, top_processes_from_ps splits, sorts and cuts
 * it, and parse_ps_line drops a row it cannot read without failing the rest. The columns requested
 * from ps must stay in the order in which parse_ps_line takes its words.
 */
#include "zorv_overview/process_status.hpp"

#include <algorithm>
#include <charconv>

#include "util/byte_path.hpp"
#include "util/text.hpp"
#include "zorv_overview/status_probes.hpp"

namespace pt {
namespace {

constexpr std::size_t kTopProcesses = 5;

template <class T>
bool read_whole(std::string_view word, T& out) {
  // from_chars reports success on a readable prefix, so "12abc" is refused only by the check on
  // end.
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && end == word.data() + word.size();
}

}  // namespace

std::optional<ProcessStatus> parse_ps_line(std::string_view line) {
  auto words = text_words(line);
  if (words.size() < 4) return std::nullopt;
  ProcessStatus p;
  if (!read_whole(words[0], p.pid) || !read_whole(words[1], p.ppid) ||
      !read_whole(words[2], p.cpu) || !read_whole(words[3], p.memory))
    return std::nullopt;
  // A command may hold spaces, so the fifth and later words are joined again; a run of blanks
  // comes back as one space.
  for (std::size_t i = 4; i < words.size(); ++i) {
    if (!p.command.empty()) p.command += ' ';
    p.command += words[i];
  }
  std::string file_name = path_file_name(p.command);
  p.name = file_name.empty() ? p.command : file_name;
  return p;
}

std::vector<ProcessStatus> top_processes_from_ps(std::string_view text) {
  std::vector<ProcessStatus> processes;
  for (auto line : text_lines(text))
    if (auto p = parse_ps_line(line)) processes.push_back(std::move(*p));
  std::stable_sort(processes.begin(), processes.end(),
                   [](const ProcessStatus& a, const ProcessStatus& b) { return a.cpu > b.cpu; });
  // Without the size check, resize would pad a shorter list with default records.
  if (processes.size() > kTopProcesses) processes.resize(kTopProcesses);
  return processes;
}

// Expects headerless ps output, since a header line would count as a process.
std::uint64_t count_process_lines(std::string_view text) {
  std::uint64_t count = 0;
  for (auto line : text_lines(text))
    if (!trim_white_space(line).empty()) ++count;
  return count;
}

std::vector<ProcessStatus> collect_top_processes(ProcessRunner& runner) {
  auto out = run_program_output(runner, "ps", {"-axo", "pid=,ppid=,pcpu=,pmem=,comm="});
  return out ? top_processes_from_ps(*out) : std::vector<ProcessStatus>{};
}

}  // namespace pt
