/*
 * Checks what a log call leaves behind: the line in the day file, its echo on stdout or stderr,
 * and the answer. Frontend lines go in through the log_frontend command, which reports a failed
 * write, and backend lines through log_backend, which swallows it. A TempHome comes first wherever
 * files are written, so that the logs folder lies below it and starts empty. The streams are
 * captured around the calls so that the echo can be compared with the file or kept out of the
 * test's output.
 */
#include "lib/log_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "support/temp_home.hpp"
#include "support/test_context.hpp"
#include "util/app_paths.hpp"

namespace pt {
namespace {

using test::TempHome;
using test::TestContext;

// Every line of every day file in the logs folder.
std::vector<std::string> log_lines() {
  std::vector<std::string> lines;
  std::string dir = log_dir().value();
  // No folder means nothing was logged yet; iterating over a missing one would throw.
  if (!std::filesystem::exists(dir)) return lines;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(e.path());
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
  }
  return lines;
}

// EXPECT_EQ does not stop the test, so the empty case needs its own return to keep lines[0] from
// being read out of range.
std::string only_line() {
  auto lines = log_lines();
  EXPECT_EQ(lines.size(), 1u);
  return lines.empty() ? std::string() : lines[0];
}

// The time takes 23 characters. There are no anchors, so it can be built into longer patterns.
const std::string kTime = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})";

TEST(LogLevels, Normalised) {
  // Case is ignored and WARNING counts as warn. Unknown text becomes info, including `ｗarn`, whose
  // first letter is a full-width one.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"trace", "trace"}, {"Debug", "debug"}, {"WARNING", "warn"},
      {"warn", "warn"},   {"ERROR", "error"}, {" info", "info"},
      {"fatal", "info"},  {"", "info"},       {"ｗarn", "info"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_log_level(c.in), c.out) << c.in;
}

TEST(LogFrontend, WarningLineGoesToStderrAndFileWithSortedContext) {
  TempHome home;
  TestContext t;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  auto answer = t.call("log_frontend", Json::parse(R"({"request":{"level":"WARNING",
      "target":"ui.x","message":"a\n\tb  c","context":{"b":1,"a":"x  y"}}})"));
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_TRUE(answer->is_null());
  std::string line = only_line();
  // Columns are padded, then followed by one blank: level to 5, source to 8, target to 24. `ui.x`
  // has 4 characters, so 20 blanks of padding and the separator make 21. Runs of white space
  // shrink to one blank, in the message and in the context's text values alike.
  std::regex pattern("^" + kTime + R"( WARN  frontend ui\.x {21}a b c \| \{"a":"x y","b":1\}$)");
  EXPECT_TRUE(std::regex_match(line, pattern)) << line;
  EXPECT_EQ(err, line + "\n");
  EXPECT_EQ(out, "");
}

TEST(LogFrontend, LevelsTargetsAndContexts) {
  // A missing or null target becomes `app`, but an empty one stays empty. A context that is null,
  // blank or the text `null` adds nothing, while false is a value and is written. Padding counts
  // characters, not bytes: 扫描 has 2, so 22 blanks and the separator make 23. A target of 30
  // characters is not cut and gets the separator alone.
  struct Case {
    std::string request;
    std::string expected;  // the line after the time and one blank
    bool to_stderr;
  } cases[] = {
      {R"({"level":" info","message":"m"})", "INFO  frontend app                      m", false},
      {R"({"level":"fatal","target":null,"message":"m"})",
       "INFO  frontend app                      m", false},
      {R"({"level":"Debug","target":"","message":"m"})",
       "DEBUG frontend                          m", false},
      {R"({"level":"error","target":"t","message":"m","context":null})",
       "ERROR frontend t                        m", true},
      {R"({"level":"info","target":"t","message":"m","context":""})",
       "INFO  frontend t                        m", false},
      {R"({"level":"info","target":"t","message":"m","context":"   "})",
       "INFO  frontend t                        m", false},
      {R"({"level":"info","target":"t","message":"m","context":"null"})",
       "INFO  frontend t                        m", false},
      {R"({"level":"info","target":"t","message":"m","context":false})",
       "INFO  frontend t                        m | false", false},
      {R"({"level":"info","target":"t","message":"m","context":" some\u3000text "})",
       "INFO  frontend t                        m | some text", false},
      {R"({"level":"info","target":"abcdefghijklmnopqrstuvwxyz1234","message":"m"})",
       "INFO  frontend abcdefghijklmnopqrstuvwxyz1234 m", false},
      {R"({"level":"info","target":"扫描","message":"m"})",
       "INFO  frontend 扫描" + std::string(23, ' ') + "m", false},
      // A line break in the target cannot start a forged line.
      {R"({"level":"info","target":"x\n2026-01-01 00:00:00.000 ERROR","message":"m"})",
       "INFO  frontend x 2026-01-01 00:00:00.000 ERROR m", false},
      {R"({"level":"info","message":"","unknown":1})", "INFO  frontend app                      ",
       false},
  };
  for (const auto& c : cases) {
    // A new home per case, because only_line expects a single line in the whole logs folder.
    TempHome home;
    TestContext t;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    auto answer = t.call("log_frontend", Json::object({{"request", Json::parse(c.request)}}));
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(answer) << answer.error();
    std::string line = only_line();
    // The time fills positions 0 to 22 and a blank stands at 23, so the text starts at 24. The
    // assert keeps substr(24) from throwing on a shorter line.
    ASSERT_GT(line.size(), 24u) << c.request;
    EXPECT_TRUE(std::regex_match(line.substr(0, 23), std::regex(kTime))) << line;
    EXPECT_EQ(line.substr(24), c.expected) << c.request;
    EXPECT_EQ(c.to_stderr ? err : out, line + "\n") << c.request;
  }
}

TEST(LogFrontend, WriteFailureRejectsWithSystemText) {
  TempHome home;
  TestContext t;
  // The logs folder cannot be created where a file stands.
  home.write("Library/Application Support/com.varlo.pellacor/logs", "");
  testing::internal::CaptureStdout();
  auto answer =
      t.call("log_frontend", Json::parse(R"({"request":{"level":"info","message":"m"}})"));
  testing::internal::GetCapturedStdout();
  ASSERT_FALSE(answer);
  // Error 17 is EEXIST. The command passes the system's text on without a prefix of its own,
  // unlike get_log_directory.
  EXPECT_EQ(answer.error(), "File exists (os error 17)");
}

// The count, 8 threads times 2000 lines, shows that no line was lost; matching each line in full
// shows that none was mixed with another.
TEST(LogBackend, ConcurrentWritersLoseNothing) {
  TempHome home;
  testing::internal::CaptureStdout();
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([i] {
      for (int n = 0; n < 2000; ++n)
        log_backend("info", "test.concurrent", "line " + std::to_string(n),
                    Json::object({{"thread", i}}));
    });
  // The file is read only after all the writers have ended, so the count is final.
  for (auto& th : threads) th.join();
  testing::internal::GetCapturedStdout();
  auto lines = log_lines();
  ASSERT_EQ(lines.size(), 16000u);
  // One digit is enough for the thread number, which runs from 0 to 7. `test.concurrent` has 15
  // characters, so 9 blanks of padding and the separator make 10.
  std::regex pattern("^" + kTime +
                     R"( INFO  backend  test\.concurrent {10}line \d+ \| \{"thread":\d\}$)");
  for (const auto& line : lines) ASSERT_TRUE(std::regex_match(line, pattern)) << line;
}

TEST(LogBackend, SwallowsErrors) {
  TempHome home;
  // A file where the logs folder belongs: the line cannot be written anywhere. The
  // caller goes on as if it had been, nothing is echoed and the file stays as it was.
  const std::string logs = home.write("Library/Application Support/com.varlo.pellacor/logs", "");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // One level for each stream: error lines are echoed to stderr and info lines to stdout, so both
  // captures have something to rule out.
  log_backend("error", "t", "m");
  log_backend("info", "t", "m", Json::object({{"k", 1}}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(std::filesystem::is_regular_file(logs));
  EXPECT_EQ(std::filesystem::file_size(logs), 0u);
}

TEST(GetLogDirectory, CreatesAndAnswersTheFolder) {
  TempHome home;
  TestContext t;
  auto answer = t.call("get_log_directory");
  ASSERT_TRUE(answer) << answer.error();
  std::string expected = home.home() + "/Library/Application Support/com.varlo.pellacor/logs";
  EXPECT_EQ(*answer, expected);
  // The fresh home has no Library folder, so the command must have made the whole chain of parents
  // too.
  EXPECT_TRUE(std::filesystem::is_directory(expected));
}

TEST(GetLogDirectory, CreationFailureText) {
  TempHome home;
  TestContext t;
  // The file stands one level higher than in the log_frontend failure, in place of the logs
  // folder's parent. The system error is the same, but here it follows the command's own prefix.
  home.write("Library/Application Support/com.varlo.pellacor", "a file");
  auto answer = t.call("get_log_directory");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "无法创建日志目录: File exists (os error 17)");
}

}  // namespace
}  // namespace pt
