/*
 * Picks the log file by the current local date and keeps the lines holding a plain substring;
 * without a readable file the result is empty, just as without a match.
 */
#include "support/todays_log.hpp"

#include <chrono>
#include <fstream>

#include "lib/log_files.hpp"
#include "util/time_text.hpp"

namespace pt::test {

std::vector<std::string> todays_log_lines_with(const std::string& text) {
  std::vector<std::string> lines;
  auto file = log_file_for_date(format_local(std::chrono::system_clock::now(), "%Y-%m-%d"));
  if (!file) return lines;
  std::ifstream in(*file);
  for (std::string line; std::getline(in, line);)
    if (line.find(text) != std::string::npos) lines.push_back(line);
  return lines;
}

}  // namespace pt::test
