#pragma once
// Reading back what the code under test logged today (under the test's throwaway home).
#include <string>
#include <vector>

namespace pt::test {

// The lines of today's log file that contain `text`, in file order.
std::vector<std::string> todays_log_lines_with(const std::string& text);

}  // namespace pt::test
