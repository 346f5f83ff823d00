// The AI provider commands through the browser server against the fake provider, the
// fixed Ollama address reaching it through --test-connect-to; and a distinctive key run
// through every failure path that shows up nowhere.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fake_ai_provider.hpp"
#include "support/serve_process.hpp"
#include "support/temp_home.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

using test::FakeAiProvider;
using test::ServeProcess;

// Runs a separate server process and compares its JSON answers with the envelopes that ok and
// error build. Each test has its own home folder and server, and those that need a provider
// program a FakeAiProvider through on and point the command at it. Counting the requests the fake
// received tells an answer that went over the network from one refused beforehand. The key below
// is marked by the word TESTKEY, which the leak test later looks for in answers, files, output and
// events.
constexpr const char* kKey = "sk-TESTKEY-5f3a9";

// The id picks the protocol: with the same base URL, "deepseek" is answered on /chat/completions
// and "claude" on /messages. The default model "m" is the one named in the route
// /echo/models/m:generateContent, so changing it here means changing that route too.
Json provider(const std::string& id, const std::string& base, const std::string& key,
              const std::string& model = "m") {
  return {{"id", id}, {"name", id}, {"baseUrl", base}, {"apiKey", key}, {"model", model}};
}

// This outer "ok" says that the command ran. A provider test has a second "ok" inside its value,
// so a successful one reads {"ok":true,"value":{"ok":true,"message":"OK"}}.
Json ok(const Json& value) {
  return {{"ok", true}, {"value", value}};
}
Json error(const std::string& text) {
  return {{"ok", false}, {"error", text}};
}

// Every file below `root`, as text.
std::string all_files_text(const std::string& root) {
  std::string text;
  // Without this check the iterator would throw on a missing folder. A file that cannot be read
  // adds just its newline, and the newline keeps a match from spanning two files.
  if (!std::filesystem::exists(root)) return text;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) text += read_file(e.path().string()).value_or("") + "\n";
  return text;
}

TEST(ServeAiTest, ProviderTestAndModelList) {
  // Declared first so that it is destroyed last: the server object, which was given this home,
  // goes before it.
  test::TempHome home;
  FakeAiProvider fake;
  ServeProcess serve({.home = home.home()});
  fake.on("POST", "/v1/chat/completions", {.body = test::openai_reply(R"({"message":"OK"})")});
  fake.on("POST", "/v1/messages", {.body = test::anthropic_reply("pong")});
  // The ids are served as m2, m1 but expected back as m1, m2, so the list must be sorted. The
  // entries carry no label, and the id is expected in its place.
  fake.on("GET", "/v1/models", {.body = R"({"data":[{"id":"m2"},{"id":"m1"}]})"});

  EXPECT_EQ(
      serve.invoke("test_ai_provider", {{"provider", provider("deepseek", fake.url("/v1"), "k")}}),
      ok({{"ok", true}, {"message", "OK"}}));
  EXPECT_EQ(
      serve.invoke("test_ai_provider", {{"provider", provider("claude", fake.url("/v1"), "k")}}),
      ok({{"ok", true}, {"message", "pong"}}));
  // The empty model is deliberate: listing models has to work before one has been chosen.
  EXPECT_EQ(
      serve.invoke("fetch_ai_models", {{"provider", provider("openai", fake.url("/v1"), "k", "")}}),
      ok(Json::array({{{"id", "m1"}, {"label", "m1"}}, {{"id", "m2"}, {"label", "m2"}}})));
  EXPECT_EQ(fake.requests().size(), 3u);

  // Reader reasons that could quote a value are withheld for arguments that carry a key;
  // a missing member quotes nothing and is named.
  Json missing = provider("x", "y", "z");
  missing.erase("model");
  EXPECT_EQ(serve.invoke("test_ai_provider", {{"provider", missing}}),
            error("invalid args `provider` for command `test_ai_provider`: missing field `model`"));
  EXPECT_EQ(serve.invoke("fetch_ai_models", {{"provider", Json::array({"a", "b", "c", 4})}}),
            error("invalid args `provider` for command `fetch_ai_models`: the value could not "
                  "be read (details withheld: it may hold a secret)"));
  // An "ollama" entry off the local address reaches nothing.
  EXPECT_EQ(serve.invoke("test_ai_provider",
                         {{"provider", provider("ollama", fake.url("/v1"), "ollama")}}),
            error("Ollama 请求只允许发往 localhost/127.0.0.1:11434"));
  // Still the three requests counted above, so the missing field, the array and the misplaced
  // "ollama" entry were all answered without contacting the fake.
  EXPECT_EQ(fake.requests().size(), 3u);
}

// libcurl (and the TLS stacks under it) costs every start several milliseconds, so the
// server maps it only once a request needs it.
TEST(ServeAiTest, LibcurlIsLoadedOnlyWhenARequestNeedsIt) {
  test::TempHome home;
  FakeAiProvider fake;
  ServeProcess serve({.home = home.home()});
  // Looks for the library among the files mapped into the server process, so it depends on Linux's
  // /proc. An unreadable maps file returns false, which would satisfy the first check below; the
  // EXPECT_TRUE inside makes the test fail in that case.
  auto maps_libcurl = [&] {
    auto maps = read_file("/proc/" + std::to_string(serve.pid()) + "/maps");
    EXPECT_TRUE(maps) << maps.error();
    return maps && maps->find("/libcurl") != std::string::npos;
  };
  // A command that needs no network. Its answer shows that the server is up and serving before the
  // maps are read, so the check covers the whole start.
  EXPECT_EQ(serve.invoke("get_log_directory")["ok"], true);
  EXPECT_FALSE(maps_libcurl());
  fake.on("POST", "/v1/chat/completions", {.body = test::openai_reply(R"({"message":"OK"})")});
  EXPECT_EQ(
      serve.invoke("test_ai_provider", {{"provider", provider("deepseek", fake.url("/v1"), "k")}}),
      ok({{"ok", true}, {"message", "OK"}}));
  EXPECT_TRUE(maps_libcurl());
}

TEST(ServeAiTest, LocalOllamaThroughTheFixedAddress) {
  test::TempHome home;
  FakeAiProvider fake;
  const std::string by_address = "127.0.0.1:11434:127.0.0.1:" + std::to_string(fake.port());
  ServeProcess serve(
      {.home = home.home(),
       .args = {"--test-connect-to", fake.ollama_connect_to(), "--test-connect-to", by_address}});
  // Must run before the routes are set: the fake answers 404 until then, which stands for
  // something that listens on the port but does not answer as Ollama. The message differs from the
  // one for a refused connection.
  EXPECT_EQ(serve.invoke("detect_ollama"), ok({{"running", false},
                                               {"baseUrl", "http://localhost:11434"},
                                               {"message", "Ollama 未就绪"},
                                               {"error", "HTTP 404 Not Found"}}));
  fake.on("GET", "/api/version", {.body = test::ollama_version_body()});
  fake.on("GET", "/api/tags",
          {.body = test::ollama_tags_body(R"([{"name":"qwen3:4b","size":2500000000}])")});
  fake.on("POST", "/v1/chat/completions", {.body = test::openai_reply(R"({"message":"OK"})")});
  EXPECT_EQ(serve.invoke("detect_ollama")["value"]["running"], true);
  // The size is above 2147483647, so a signed 32-bit value on the way would change it. The tags
  // reply gives no modification time, which has to come out as null and not be left out.
  EXPECT_EQ(serve.invoke("list_ollama_models"), ok(Json::array({{{"id", "qwen3:4b"},
                                                                 {"name", "qwen3:4b"},
                                                                 {"size", 2500000000ull},
                                                                 {"modifiedAt", nullptr}}})));
  // The name is trimmed before use. The next call sends blanks alone, which trim to nothing and
  // are refused, so the request count further down stays at 1.
  EXPECT_EQ(serve.invoke("test_ollama_model", {{"model", " qwen3:4b "}}),
            ok({{"ok", true}, {"message", "OK"}}));
  EXPECT_EQ(serve.invoke("test_ollama_model", {{"model", " "}}), error("请先选择 Ollama 模型"));
  // The redirection changes the connection and not the request, so the Host header still names the
  // fixed address. This loop has to come before the provider call below, whose URL names
  // 127.0.0.1.
  for (const auto& r : fake.requests()) EXPECT_EQ(r.header("Host"), "localhost:11434");
  EXPECT_EQ(fake.count("/v1/chat/completions"), 1u);
  // The "ollama" provider entry is sent to the fixed address as well.
  EXPECT_EQ(
      serve.invoke(
          "test_ai_provider",
          {{"provider", provider("ollama", "http://127.0.0.1:11434/v1/", "ollama", "qwen3:4b")}}),
      ok({{"ok", true}, {"message", "OK"}}));
  // The base URL ended in a slash, yet the request is counted under /v1/chat/completions, so the
  // join must not leave a double slash.
  EXPECT_EQ(fake.count("/v1/chat/completions"), 2u);
}

TEST(ServeAiTest, NoServerAnswersAsNotRunning) {
  test::TempHome home;
  // Sends the fixed address to a port where nothing listens, so the connection fails even on a
  // machine that runs a real Ollama on 11434.
  ServeProcess serve({.home = home.home(),
                      .args = {"--test-connect-to", "localhost:11434:127.0.0.1:" +
                                                        std::to_string(test::closed_port())}});
  EXPECT_EQ(serve.invoke("detect_ollama"), ok({{"running", false},
                                               {"baseUrl", "http://localhost:11434"},
                                               {"message", "未检测到本机 Ollama 服务"},
                                               {"error", "Couldn't connect to server"}}));
  EXPECT_EQ(serve.invoke("list_ollama_models"),
            error("Ollama 模型列表请求失败: Couldn't connect to server"));
}

TEST(ServeAiTest, AKeyThroughEveryFailurePathShowsUpNowhere) {
  test::TempHome home;
  FakeAiProvider fake;
  ServeProcess serve(
      {.home = home.home(), .args = {"--test-connect-to", fake.ollama_connect_to()}});
  auto events = serve.open_events();
  // A provider that quotes the key back in its error message. The three POST routes below cover
  // the three protocols and the GET route covers the model list, so each reader of error bodies
  // meets the key.
  const std::string echo = std::string(R"({"error":{"message":"invalid key )") + kKey + "\"}}";
  fake.on("POST", "/echo/chat/completions", {.status = 401, .body = echo});
  fake.on("POST", "/echo/messages", {.status = 401, .body = echo});
  fake.on("POST", "/echo/models/m:generateContent", {.status = 401, .body = echo});
  fake.on("GET", "/echo/models", {.status = 401, .body = echo});
  // The key can also come back in a successful reply, so text taken from a model needs the same
  // masking as an error.
  fake.on("POST", "/ok/chat/completions", {.body = test::openai_reply(std::string("key ") + kKey)});
  fake.on("POST", "/html/chat/completions",
          {.status = 500, .content_type = "text/html", .body = "<h1>x</h1>"});
  // The target is a route that would answer 200. Finding "HTTP 307" among the answers therefore
  // shows a redirect that was reported and not followed; following a 307 repeats the same POST at
  // the new place.
  fake.on("POST", "/moved/chat/completions",
          {.status = 307, .headers = {{"Location", "/ok/chat/completions"}}});
  // The body is 65536 bytes repeated up to 17 * 1048576 = 17825792 bytes, that is 272 times. The
  // answers must include the text about a body that is too large.
  fake.on("POST", "/huge/chat/completions",
          {.body = std::string(1 << 16, 'k'), .repeat_to_bytes = 17u << 20});
  fake.on("GET", "/huge/models", {.body = std::string(1 << 16, 'k'), .repeat_to_bytes = 17u << 20});
  const std::string refused = "http://127.0.0.1:" + std::to_string(test::closed_port()) + "/v1";

  // Three ids, six bases, three keys and two commands make 108 calls. Pairs with no route, such as
  // "claude" on /html, get the fake's 404 and are searched for the key like the rest.
  std::vector<std::pair<std::string, Json>> calls;
  for (const char* id : {"openai", "claude", "gemini"}) {
    for (const std::string& base : {fake.url("/echo"), fake.url("/html"), fake.url("/moved"),
                                    fake.url("/huge"), refused, fake.url("/ok")}) {
      // The second form has the blank and line end of a careless paste, the third a control
      // character in the middle. HTTP allows neither a line end nor 0x01 in a header value, and
      // "invalid header value" must turn up among the answers.
      for (const std::string& key : {std::string(kKey), std::string(" ") + kKey + "\r\n",
                                     std::string(kKey) + "\x01" + "x"}) {
        calls.push_back({"test_ai_provider", {{"provider", provider(id, base, key)}}});
        calls.push_back({"fetch_ai_models", {{"provider", provider(id, base, key)}}});
      }
    }
  }
  std::string answers;
  for (const auto& [command, args] : calls)
    answers += to_compact(serve.invoke(command, args)) + "\n";
  // The paths were taken: echoes, plain failures and refusals all answered.
  EXPECT_NE(answers.find("invalid key ***"), std::string::npos);
  // These checks keep the search for the key meaningful: if the calls had failed early for some
  // other reason, the texts would hold no key either and the test would pass without having tried
  // anything.
  EXPECT_NE(answers.find("HTTP 500 Internal Server Error"), std::string::npos);
  EXPECT_NE(answers.find("HTTP 307 Temporary Redirect"), std::string::npos);
  EXPECT_NE(answers.find("response body is larger than"), std::string::npos);
  EXPECT_NE(answers.find("invalid header value"), std::string::npos);
  EXPECT_NE(answers.find("Couldn't connect to server"), std::string::npos);

  const std::string app_data = home.home() + "/Library/Application Support/com.varlo.pellacor";
  for (const auto& [where, text] : std::vector<std::pair<std::string, std::string>>{
           {"answers", answers}, {"files", all_files_text(app_data)}, {"output", serve.output()}}) {
    // Searches for the middle of the key, so a copy that lost its "sk-" or its tail is found as
    // well as a whole one.
    EXPECT_EQ(text.find("TESTKEY"), std::string::npos) << where << ": " << text.substr(0, 2000);
    EXPECT_EQ(text.find("127.0.0.1"), std::string::npos) << where;
  }
  for (const auto& e : events->seen())
    EXPECT_EQ(to_compact(e.payload).find("TESTKEY"), std::string::npos);
}

TEST(ServeAiTest, TheConnectToOptionOnlyRedirectsOntoLoopback) {
  // In turn: a target that is not loopback, a target without a port, a port above 65535, an empty
  // host, and a host with a space. Each must end the program with status 2 and a message naming
  // the option.
  for (const char* entry :
       {"localhost:11434:10.0.0.1:80", "localhost:11434:127.0.0.1",
        "localhost:11434:127.0.0.1:99999", ":11434:127.0.0.1:80", "a b:1:127.0.0.1:80"}) {
    auto [status, err] = test::run_serve_to_end({"--test-connect-to", entry}, {});
    EXPECT_EQ(status, 2) << entry;
    EXPECT_NE(err.find("--test-connect-to"), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace pt
