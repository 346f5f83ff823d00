// The local Ollama commands against the fake reached at the fixed address through the
// test-only connect-to route, with their log lines.
#include "ai/ollama_local.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "lib/log_files.hpp"
#include "support/fake_ai_provider.hpp"
#include "support/temp_home.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

using test::FakeAiProvider;

// Every log line written so far, in file order.
std::vector<std::string> log_lines() {
  // A missing log folder gives an empty list and no failure, which lets a test assert that nothing
  // was logged. Text after the last newline is not counted as a line.
  std::vector<std::string> lines;
  auto dir = log_dir();
  if (!dir || !std::filesystem::is_directory(*dir)) return lines;
  for (const auto& entry : std::filesystem::directory_iterator(*dir)) {
    std::string text = read_file(entry.path().string()).value_or("");
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
      lines.push_back(text.substr(start, nl - start));
  }
  return lines;
}

// The part after the target: "message | context".
std::vector<std::string> ollama_log_tails() {
  // Cuts each line at "ollama.", which drops whatever stands before the target, such as a time
  // that would differ between runs. Lines without that text are skipped, so other log output does
  // not disturb the comparisons.
  std::vector<std::string> tails;
  for (const auto& line : log_lines()) {
    auto at = line.find("ollama.");
    if (at == std::string::npos) continue;
    auto rest = line.substr(at);
    // Skips the run of spaces between target and message, which are then joined by a single space,
    // so expectations don't depend on column padding. A line needs some text after its target,
    // since substr throws when given npos.
    auto message = rest.find_first_not_of(' ', rest.find(' '));
    tails.push_back(rest.substr(0, rest.find(' ')) + " " + rest.substr(message));
  }
  return tails;
}

// The member order matters: home comes first so that the temporary home is in place before
// anything else runs, and fake comes before routes because the initializer of routes asks it for
// its address. Destruction runs in the reverse order.
class OllamaLocalTest : public ::testing::Test {
 protected:
  test::TempHome home;
  FakeAiProvider fake;
  HttpTestRoutes routes{{fake.ollama_connect_to()}, ""};
};

TEST_F(OllamaLocalTest, DetectRunning) {
  fake.on("GET", "/api/version", {.body = test::ollama_version_body()});
  auto status = detect_ollama(routes);
  // The status is wrapped in a result, and a server that is absent or not ready is still a
  // successful result with running set to false. The failure text travels in the error field of
  // the status.
  ASSERT_TRUE(status);
  EXPECT_EQ(
      to_compact(write_ollama_status(*status)),
      R"({"running":true,"baseUrl":"http://localhost:11434","message":"Ollama 正在运行","error":null})");
  auto r = fake.only("/api/version");
  EXPECT_EQ(r.method, "GET");
  // The connection goes to the fake, but the request still names the fixed address, because a
  // connect-to route changes only where the socket is opened and not the URL.
  EXPECT_EQ(r.header("Host"), "localhost:11434");
  EXPECT_EQ(r.header("Accept"), "application/json");
  EXPECT_EQ(r.header("Authorization"), std::nullopt);
  // Compares the whole log of the test, so an extra or missing line fails as well as a changed
  // one.
  EXPECT_EQ(ollama_log_tails(),
            (std::vector<std::string>{
                R"(ollama.detect Ollama detection started | {"baseUrl":"http://localhost:11434"})",
                R"(ollama.detect Ollama detection succeeded | {"running":true})"}));
}

TEST_F(OllamaLocalTest, DetectNotReadyNotRunningAndStalled) {
  fake.on("GET", "/api/version", {.status = 404, .body = "404 page not found"});
  auto not_ready = detect_ollama(routes);
  EXPECT_EQ(
      to_compact(write_ollama_status(*not_ready)),
      R"({"running":false,"baseUrl":"http://localhost:11434","message":"Ollama 未就绪","error":"HTTP 404 Not Found"})");

  // The route sends the fixed address to a port where nothing listens, so the connection is
  // refused at once and no server on the developer's machine can answer instead. The error text is
  // libcurl's own message.
  HttpTestRoutes nowhere{{"localhost:11434:127.0.0.1:" + std::to_string(test::closed_port())}, ""};
  auto absent = detect_ollama(nowhere);
  EXPECT_EQ(
      to_compact(write_ollama_status(*absent)),
      R"({"running":false,"baseUrl":"http://localhost:11434","message":"未检测到本机 Ollama 服务","error":"Couldn't connect to server"})");

  // The reply is held back for 5 seconds and the call must return in under 4, so a pass shows that
  // the client's own time limit ended the wait and not the late reply. A steady clock is used so
  // that a change of system time can't upset the measurement.
  fake.on("GET", "/api/version", {.body = "{}", .delay = std::chrono::seconds(5)});
  auto started = std::chrono::steady_clock::now();
  auto stalled = detect_ollama(routes);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4000));
  EXPECT_EQ(stalled->error, "Timeout was reached");
  EXPECT_FALSE(stalled->running);

  auto tails = ollama_log_tails();
  // Three detections write two lines each, a start and an outcome, so the outcomes sit at the odd
  // indexes: 1 for the 404 and 3 for the refused connection.
  ASSERT_EQ(tails.size(), 6u);
  EXPECT_EQ(
      tails[1],
      R"(ollama.detect Ollama detection returned non-success status | {"error":"HTTP 404 Not Found","running":false})");
  EXPECT_EQ(
      tails[3],
      R"(ollama.detect Ollama detection failed | {"error":"Couldn't connect to server","running":false})");
}

TEST_F(OllamaLocalTest, ModelListIsTrimmedSortedAndDeduplicated) {
  // Eight entries go in and six come out. The name " a " is trimmed and then meets the later "a",
  // and the first one wins, which is why its size is null and not 3. The entry named 7 is dropped
  // without falling back to its model field, while the one that has no name at all takes "c" from
  // there.
  fake.on(
      "GET", "/api/tags",
      {.body = test::ollama_tags_body(
           R"([{"name":"b","size":12,"modified_at":"2026-01-01T00:00:00Z"},{"name":" a "},{"model":"c"},{"name":7,"model":"x"},)"
           R"({"name":"a","size":3},{"name":"d","size":-1},{"name":"e","size":1.5},{"name":"f","size":1e2,"modifiedAt":"m"}])")});
  auto models = list_ollama_models(routes);
  ASSERT_TRUE(models) << models.error();
  // A size survives only as a non-negative JSON integer: -1, 1.5 and 1e2 all become null, the last
  // because its exponent makes it a floating-point number. Both spellings, modified_at and
  // modifiedAt, are read.
  EXPECT_EQ(to_compact(write_ollama_models(*models)),
            R"([{"id":"a","name":"a","size":null,"modifiedAt":null},)"
            R"({"id":"b","name":"b","size":12,"modifiedAt":"2026-01-01T00:00:00Z"},)"
            R"({"id":"c","name":"c","size":null,"modifiedAt":null},)"
            R"({"id":"d","name":"d","size":null,"modifiedAt":null},)"
            R"({"id":"e","name":"e","size":null,"modifiedAt":null},)"
            R"({"id":"f","name":"f","size":null,"modifiedAt":"m"}])");
  EXPECT_EQ(fake.only("/api/tags").header("Host"), "localhost:11434");
  EXPECT_EQ(ollama_log_tails().back(),
            R"(ollama.models Ollama model list succeeded | {"modelCount":6})");
}

TEST_F(OllamaLocalTest, ModelListErrors) {
  // A successful reply with no model array is an error, unlike the empty array further down, which
  // is a valid list of zero models. The logged rawBytes of 2 is the length of "{}".
  fake.on("GET", "/api/tags", {.body = "{}"});
  EXPECT_EQ(list_ollama_models(routes).error(), "Ollama 没有返回可识别的模型列表");
  EXPECT_EQ(
      ollama_log_tails().back(),
      R"(ollama.models Ollama model list parse failed | {"error":"Ollama 没有返回可识别的模型列表","rawBytes":2})");

  fake.on("GET", "/api/tags", {.body = test::ollama_tags_body("[]")});
  EXPECT_EQ(to_compact(write_ollama_models(list_ollama_models(routes).value())), "[]");
  EXPECT_EQ(ollama_log_tails().back(),
            R"(ollama.models Ollama model list succeeded | {"modelCount":0})");

  // The message inside the error object is passed on as it is and takes the place of a text built
  // from the status code.
  fake.on("GET", "/api/tags", {.status = 500, .body = R"({"error":{"message":"boom"}})"});
  EXPECT_EQ(list_ollama_models(routes).error(), "boom");
  EXPECT_EQ(ollama_log_tails().back(),
            R"(ollama.models Ollama model list returned error response | {"error":"boom"})");

  // The body is repeated up to 2 MiB, twice the limit of 1048576 bytes, so reading must stop with
  // the size error before any JSON is looked at.
  fake.on("GET", "/api/tags", {.body = std::string(4096, 'x'), .repeat_to_bytes = 2u << 20});
  EXPECT_EQ(list_ollama_models(routes).error(),
            "AI 响应读取失败: response body is larger than 1048576 bytes");

  HttpTestRoutes nowhere{{"localhost:11434:127.0.0.1:" + std::to_string(test::closed_port())}, ""};
  EXPECT_EQ(list_ollama_models(nowhere).error(),
            "Ollama 模型列表请求失败: Couldn't connect to server");
  EXPECT_EQ(
      ollama_log_tails().back(),
      R"(ollama.models Ollama model list request failed | {"error":"Ollama 模型列表请求失败: Couldn't connect to server"})");
}

TEST_F(OllamaLocalTest, ModelTest) {
  fake.on("POST", "/v1/chat/completions", {.body = test::openai_reply(R"({"message":"OK"})")});
  // The padded name must be trimmed before use: both the request body and the log lines below
  // carry "m1".
  auto result = test_ollama_model(routes, "  m1 ");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(to_compact(write_provider_test_result(*result)), R"({"ok":true,"message":"OK"})");
  auto r = fake.only("/v1/chat/completions");
  // Unlike detection, the chat call sends an Authorization header, with a fixed word in place of a
  // user's key.
  EXPECT_EQ(r.header("Authorization"), "Bearer ollama");
  EXPECT_EQ(r.header("Host"), "localhost:11434");
  auto body = parse_json_text(r.body).value();
  EXPECT_EQ(body["model"], "m1");
  EXPECT_EQ(body["max_tokens"], 1024);
  EXPECT_EQ(body["messages"][0]["role"], "system");
  EXPECT_EQ(body["messages"][1]["content"],
            "/no_think\n/no_think\n不要进行推理。只返回严格 JSON：{\"message\":\"OK\"}");
  // The size is in UTF-8 bytes, where each Chinese character takes 3: one "/no_think" line is 10
  // bytes and the remaining text is 60. The content sent above holds two such lines, so one of
  // them is added when the request is built.
  EXPECT_EQ(kOllamaTestPrompt.size(), 70u);
  // The logged responseBytes of 2 is the length of the text "OK", not of the JSON around it.
  EXPECT_EQ(ollama_log_tails(),
            (std::vector<std::string>{
                R"(ollama.test Ollama model test started | {"model":"m1"})",
                R"(ollama.test Ollama model test succeeded | {"model":"m1","responseBytes":2})"}));
}

TEST_F(OllamaLocalTest, ModelTestFailures) {
  // A name of blanks is refused before anything happens, so there must be neither a log line nor a
  // request. This has to be checked first, while both records are still empty.
  EXPECT_EQ(test_ollama_model(routes, " \t").error(), "请先选择 Ollama 模型");
  EXPECT_TRUE(ollama_log_tails().empty());
  EXPECT_TRUE(fake.requests().empty());

  // The reply is valid JSON with no choice to read, so the error reports the finish reason as
  // unknown. The logged rawBytes of 14 is the length of this body.
  fake.on("POST", "/v1/chat/completions", {.body = R"({"choices":[]})"});
  EXPECT_EQ(test_ollama_model(routes, "m1").error(),
            "AI 响应没有可用文本内容；finish_reason=unknown");
  EXPECT_EQ(
      ollama_log_tails().back(),
      R"(ollama.test Ollama model test response parse failed | {"error":"AI 响应没有可用文本内容；finish_reason=unknown","model":"m1","rawBytes":14})");

  fake.on("POST", "/v1/chat/completions",
          {.status = 404, .body = R"({"error":{"message":"model \"m1\" not found"}})"});
  EXPECT_EQ(test_ollama_model(routes, "m1").error(), "model \"m1\" not found");
  // The quotes in the provider's message are escaped again when it is written into the JSON
  // context, while the returned error above holds them plain.
  EXPECT_EQ(
      ollama_log_tails().back(),
      R"(ollama.test Ollama model test request failed | {"error":"model \"m1\" not found","model":"m1"})");
}

}  // namespace
}  // namespace pt
