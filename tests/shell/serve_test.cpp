// End-to-end checks of the browser server's contract.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "app_version.hpp"
#include "shell/event_hub.hpp"
#include "support/serve_process.hpp"
#include "support/temp_home.hpp"
#include "util/embedded_file.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

using test::ServeProcess;
using test::TempHome;

const std::string kAppData = "/Library/Application Support/com.varlo.pellacor";

TEST(Serve, PrintsItsAddressAndStopsCleanly) {
  TempHome home;
  for (int sig : {SIGTERM, SIGINT}) {
    ServeProcess serve({.home = home.home()});
    EXPECT_TRUE(std::regex_match(
        serve.url(), std::regex(R"(http://127\.0\.0\.1:\d+/#token=test-token-0123456789abcdef)")));
    auto events = serve.open_events();  // an open stream must not hold the exit up
    EXPECT_EQ(serve.stop(sig), 0) << sig;
  }
}

TEST(Serve, RandomTokenWhenNoneIsGiven) {
  TempHome home;
  ServeProcess serve({.home = home.home(), .token = ""});
  EXPECT_TRUE(std::regex_match(serve.token(), std::regex("[0-9a-f]{64}"))) << serve.url();
  EXPECT_EQ(serve.invoke("plugin:version"), Json({{"ok", true}, {"value", kAppVersion}}));
}

// The page's save dialog in a browser places a bare name in Downloads, else the home.
TEST(Serve, DefaultSaveFolderIsDownloadsElseHome) {
  TempHome home;
  ServeProcess serve({.home = home.home()});
  EXPECT_EQ(serve.invoke("plugin:dialog_default_folder"),
            Json({{"ok", true}, {"value", home.home()}}));
  home.mkdir("Downloads");
  EXPECT_EQ(serve.invoke("plugin:dialog_default_folder"),
            Json({{"ok", true}, {"value", home.path("Downloads")}}));
}

TEST(Serve, StartRefusals) {
  TempHome home;
  struct Case {
    std::vector<std::string> args;
    test::Headers env;
  } cases[] = {
      {{}, {{"PELLACOR_SERVE_TOKEN", "short"}}},
      {{}, {{"PELLACOR_SERVE_TOKEN", ""}}},
      {{"--system-root", "relative/dir"}, {}},
      {{"--port", "nope"}, {}},
      {{"--verbose"}, {}},
  };
  for (const auto& c : cases) {
    auto [status, err] = test::run_serve_to_end(c.args, c.env);
    EXPECT_EQ(status, 2) << err;
    EXPECT_FALSE(err.empty());
  }
}

TEST(Serve, TokenHostAndOriginChecks) {
  TempHome home;
  ServeProcess serve({.home = home.home()});
  const std::string port = std::to_string(serve.port());
  struct Case {
    std::string method, path;
    test::Headers headers;
    bool with_token;
    int status;
  } refusals[] = {
      {"POST", "/api/invoke/get_log_directory", {}, false, 401},
      {"POST",
       "/api/invoke/get_log_directory",
       {{"Authorization", "Bearer wrong-token-0123456789"}},
       true,
       401},
      {"POST",
       "/api/invoke/get_log_directory",
       {{"Authorization", "test-token-0123456789abcdef"}},
       true,
       401},
      {"GET", "/api/events", {}, false, 401},
      {"GET", "/api/anything", {}, false, 401},
      {"POST", "/api/invoke/get_log_directory", {{"Host", "evil.example:" + port}}, true, 403},
      {"POST", "/api/invoke/get_log_directory", {{"Host", "127.0.0.1"}}, true, 403},
      {"GET", "/", {{"Host", "evil.example"}}, false, 403},
      {"POST", "/api/invoke/get_log_directory", {{"Origin", "http://evil.example"}}, true, 403},
      {"POST", "/api/invoke/get_log_directory", {{"Origin", "null"}}, true, 403},
      {"GET", "/no-such-asset.js", {}, false, 404},
      {"GET", "/../../etc/passwd", {}, false, 404},
  };
  for (const auto& c : refusals) {
    auto answer =
        serve.request(c.method, c.path, c.method == "POST" ? "{}" : "", c.headers, c.with_token);
    EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path;
  }
  // Refused requests ran nothing: the log folder was never created.
  EXPECT_FALSE(std::filesystem::exists(home.home() + kAppData));
  Case accepted[] = {
      {"POST",
       "/api/invoke/get_log_directory",
       {{"Origin", "http://127.0.0.1:" + port}},
       true,
       200},
      {"POST", "/api/invoke/get_log_directory", {{"Host", "localhost:" + port}}, true, 200},
      {"GET", "/", {}, false, 200},
      {"GET", "/index.html", {}, false, 200},
  };
  for (const auto& c : accepted) {
    auto answer =
        serve.request(c.method, c.path, c.method == "POST" ? "{}" : "", c.headers, c.with_token);
    EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path;
  }
  auto page = serve.request("GET", "/", "", {}, false);
  EXPECT_EQ(page.content_type, "text/html; charset=utf-8");
}

std::string header_of(const test::HttpAnswer& answer, const std::string& name) {
  for (const auto& [k, v] : answer.headers)
    if (k == name) return v;
  return "";
}

// The page goes out in its stored compressed form with a validator, never compressed
// per request; the hashed asset names may be kept by the browser.
TEST(Serve, PageFilesStoredFormsAndValidators) {
  TempHome home;
  ServeProcess serve({.home = home.home()});
  const auto& files = embedded_ui_files();
  for (std::string coding : {"br", "gzip"}) {
    auto page = serve.request("GET", "/", "", {{"Accept-Encoding", coding}}, false);
    ASSERT_EQ(page.status, 200);
    std::string etag = header_of(page, "ETag");
    EXPECT_FALSE(etag.empty());
    EXPECT_EQ(header_of(page, "Cache-Control"), "no-cache");
    auto plain = find_embedded(files, "index.html");
    if (plain &&
        find_embedded(files, std::string("index.html.") + (coding == "br" ? "br" : "gz"))) {
      EXPECT_EQ(header_of(page, "Content-Encoding"), coding);
      EXPECT_EQ(header_of(page, "Vary"), "Accept-Encoding");
      EXPECT_EQ(page.body, *plain);
    }
    auto again = serve.request("GET", "/index.html", "",
                               {{"Accept-Encoding", coding}, {"If-None-Match", etag}}, false);
    EXPECT_EQ(again.status, 304) << coding;
    EXPECT_TRUE(again.body.empty());
  }
  for (const auto& f : files) {
    if (!f.path.starts_with("assets/") || !f.path.ends_with(".js")) continue;
    auto script = serve.request("GET", "/" + std::string(f.path), "", {}, false);
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.body, f.bytes);
    EXPECT_EQ(header_of(script, "Cache-Control"), "max-age=31536000, immutable");
    auto stored = serve.request("GET", "/" + std::string(f.path) + ".br", "", {}, false);
    EXPECT_EQ(stored.status, 404);
  }
}

TEST(Serve, CommandNamesAndArgumentTexts) {
  TempHome home;
  ServeProcess serve({.home = home.home()});
  struct Case {
    std::string command, body, error;
  } cases[] = {
      {"Get_prefs", "{}", "Command Get_prefs not found"},
      {"get_prefs%20", "{}", "Command get_prefs  not found"},
      {"cancel_scan", "{}",
       "invalid args `scanId` for command `cancel_scan`: command cancel_scan missing required key "
       "scanId"},
      {"export_log_for_date", "[]",
       "invalid args `date` for command `export_log_for_date`: invalid type: sequence, expected a "
       "map of named arguments"},
  };
  for (const auto& c : cases) {
    Json answer = serve.invoke_text(c.command, c.body);
    EXPECT_EQ(answer, Json({{"ok", false}, {"error", c.error}})) << c.command;
  }
  EXPECT_EQ(serve.invoke("plugin:version"), Json({{"ok", true}, {"value", kAppVersion}}));
}

TEST(Serve, LogCommands) {
  TempHome home;
  ServeProcess serve({.home = home.home(), .env = {{"TZ", "UTC"}}});
  const std::string logs = home.home() + kAppData + "/logs";

  Json dir = serve.invoke("get_log_directory");
  EXPECT_EQ(dir, Json({{"ok", true}, {"value", logs}}));
  EXPECT_TRUE(std::filesystem::is_directory(logs));

  Json logged = serve.invoke(
      "log_frontend",
      Json::parse(R"({"request":{"level":"WARNING","target":"ui.x","message":"a\n\tb  c",
                   "context":{"b":1,"a":"x  y"}}})"));
  EXPECT_EQ(logged, Json({{"ok", true}, {"value", nullptr}}));
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(logs)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  std::string day = std::filesystem::path(files[0]).stem();
  std::string content = read_file(files[0]).value();
  EXPECT_TRUE(std::regex_match(
      content, std::regex(day + R"( \d\d:\d\d:\d\d\.\d{3} WARN  frontend ui\.x {21}a b c \| )"
                                R"(\{"a":"x y","b":1\}\n)")))
      << content;

  std::string out = home.home() + "/exports/day.txt";
  EXPECT_EQ(serve.invoke("export_log_for_date", {{"date", " " + day + " "}, {"outputPath", out}}),
            Json({{"ok", true}, {"value", out}}));
  EXPECT_EQ(read_file(out).value(), content);
  EXPECT_EQ(serve.invoke("export_log_for_date", {{"date", "1999-01-01"}, {"outputPath", out}}),
            Json({{"ok", false}, {"error", "没有找到 1999-01-01 的日志"}}));
  EXPECT_EQ(serve.invoke("export_log_for_date", {{"date", day}, {"outputPath", files[0]}}),
            Json({{"ok", true}, {"value", files[0]}}));
  EXPECT_EQ(read_file(files[0]).value(), content);
}

TEST(Serve, EventStreamFormat) {
  EXPECT_EQ(sse_event_text({"scan-progress", R"({"progress":0.5})"}),
            "event: scan-progress\ndata: {\"progress\":0.5}\n\n");
  TempHome home;
  ServeProcess serve({.home = home.home()});
  auto events = serve.open_events();
  EXPECT_FALSE(events->next(std::chrono::milliseconds(10)));
}

// A page starts a job only once its stream said it is open: that event comes first, and
// the job's events started right after it are all in the stream, its final one too.
TEST(Serve, AnEventStreamSaysItIsOpenBeforeAnythingElse) {
  TempHome home;
  // The scan's access probes readable.
  for (const char* probe : {"Library/Mail", "Library/Safari", "Library/Containers"})
    home.mkdir(probe);
  ServeProcess serve({.home = home.home(), .system_root = home.root() + "/system"});
  for (int stream = 0; stream < 3; ++stream) {
    auto events = serve.open_events();
    auto seen = events->seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, "stream-open");
    EXPECT_EQ(seen[0].payload, Json::object());
    Json started = serve.invoke("start_scan", Json::object());
    ASSERT_EQ(started["ok"], true) << started;
    auto finished = events->wait_for("scan-finished");
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->payload["scanId"], started["value"]["scanId"]);
  }
}

}  // namespace
}  // namespace pt
