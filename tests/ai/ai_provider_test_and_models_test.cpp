// The settings page's provider test and model list against the fake provider.
#include <gtest/gtest.h>

#include "ai/ai_model_list.hpp"
#include "ai/ai_provider_test.hpp"
#include "support/fake_ai_provider.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

using test::FakeAiProvider;

TEST(ProviderTestTest, SendsTheShortPromptAndReadsTheMessage) {
  FakeAiProvider fake;
  // openai_reply wraps the text as a chat completion, so the inner JSON has to be taken out of the
  // message content before its own message can be read.
  fake.on("POST", "/v1/chat/completions", {.body = test::openai_reply(R"({"message":"OK"})")});
  AiProviderConfig p{"deepseek", "D", fake.url("/v1"), "sk-a1b2c3d4", "m"};
  auto result = test_ai_provider({}, p);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(to_compact(write_provider_test_result(*result)), R"({"ok":true,"message":"OK"})");
  // Reads back what was really sent: the reply limit and the prompt are part of the request's
  // contract with the provider.
  auto body = parse_json_text(fake.only("/v1/chat/completions").body);
  ASSERT_TRUE(body);
  EXPECT_EQ((*body)["max_tokens"], 24);
  EXPECT_EQ((*body)["messages"][0]["content"], "返回严格 JSON：{\"message\":\"OK\"}");
  // The length is in bytes: five Chinese characters of three bytes each, counting the wide colon,
  // plus 21 ASCII bytes make 36.
  EXPECT_EQ(kProviderTestPrompt.size(), 36u);
}

TEST(ProviderTestTest, ReplyTable) {
  std::string prose;
  for (int i = 0; i < 200; ++i) prose += "字";
  // An empty message is still a message and stays empty. If the message is not a string, the whole
  // reply text is shown instead, and plain prose is cut to 120 characters.
  struct Case {
    std::string reply_text;
    std::string message;
  } cases[] = {
      {R"({"message":"OK"})", "OK"},
      {R"({"message":""})", ""},
      {R"({"message":5})", R"({"message":5})"},
      {prose, first_code_points(prose, 120)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_provider_test_reply(test::openai_reply(c.reply_text)).value(), c.message);
  }
  // A reply without any choice is an error and not an empty message.
  EXPECT_EQ(parse_provider_test_reply(R"({"choices":[]})").error(),
            "AI 响应没有可用文本内容；finish_reason=unknown");
}

TEST(FetchAiModelsTest, ListShapesOfEachKind) {
  FakeAiProvider fake;
  // The second b and the numeric id must both disappear. The first b decides the label, so the
  // name "x" is not shown.
  fake.on(
      "GET", "/openai/models",
      {.body = R"({"data":[{"id":"b"},{"id":"a"},{"id":"b","name":"x"},{"id":7,"name":"n"}]})"});
  fake.on(
      "GET", "/claude/models",
      {.body =
           R"({"data":[{"id":"claude-3","display_name":"Claude 3"},{"id":"c2","display_name":"c2"}]})"});
  fake.on(
      "GET", "/gemini/models",
      {.body = R"({"models":[{"name":"models/g1","displayName":"Gem 1"},{"name":"models/g0"}]})"});
  fake.on("GET", "/bare/models", {.body = R"(["z","y",""])"});

  // Lists come back sorted by id. A display name is put before the id unless both are equal. The
  // OpenAI key is trimmed for its header, while the Gemini key goes into the query as it stands,
  // with its blanks encoded as %20. In the bare list the empty string is kept and sorts first.
  struct Case {
    AiProviderConfig provider;
    std::string answer;
    std::string query;
    std::optional<std::string> authorization, api_key;
  } cases[] = {
      {{"openai", "O", fake.url("/openai/"), " sk-a1b2c3d4 ", ""},
       R"([{"id":"a","label":"a"},{"id":"b","label":"b"}])",
       "",
       "Bearer sk-a1b2c3d4",
       {}},
      {{"claude", "C", fake.url("/claude"), "ck-a1b2c3d4", ""},
       R"([{"id":"c2","label":"c2"},{"id":"claude-3","label":"Claude 3 · claude-3"}])",
       "",
       {},
       "ck-a1b2c3d4"},
      {{"gemini", "G", fake.url("/gemini"), " gk-1 ", ""},
       R"([{"id":"models/g0","label":"models/g0"},{"id":"models/g1","label":"Gem 1 · models/g1"}])",
       "key=%20gk-1%20",
       {},
       {}},
      {{"custom", "X", fake.url("/bare"), "k", ""},
       R"([{"id":"","label":""},{"id":"y","label":"y"},{"id":"z","label":"z"}])",
       "",
       "Bearer k",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.provider.id);
    auto models = fetch_ai_models({}, c.provider);
    ASSERT_TRUE(models) << models.error();
    EXPECT_EQ(to_compact(write_ai_model_options(*models)), c.answer);
    // The last recorded request is the one this round has just made.
    const auto r = fake.requests().back();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.query, c.query);
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.header("Accept"), "application/json");
    // An unset expected value means that the header must be absent, so a key is not sent in the
    // style of another provider.
    EXPECT_EQ(r.header("Authorization"), c.authorization);
    EXPECT_EQ(r.header("x-api-key"), c.api_key);
    if (c.api_key) {
      EXPECT_EQ(r.header("anthropic-version"), "2023-06-01");
    }
  }
}

TEST(FetchAiModelsTest, AGeminiBaseWithAQueryAppendsTheKey) {
  FakeAiProvider fake;
  // The models path is added to the base as plain text. After "?alt=json" it becomes part of the
  // query, and the key is then joined with & because a query has already begun. No route is set
  // up, as just the request matters.
  AiProviderConfig p{"gemini", "G", fake.url("/v1beta?alt=json"), "gk-1", ""};
  (void)fetch_ai_models({}, p);
  ASSERT_EQ(fake.requests().size(), 1u);
  EXPECT_EQ(fake.requests()[0].query, "alt=json/models&key=gk-1");
}

TEST(FetchAiModelsTest, ErrorsAndRequestsNotMade) {
  FakeAiProvider fake;
  fake.on("GET", "/obj/models", {.body = R"({"data":{},"models":[]})"});
  fake.on("GET", "/empty/models", {.body = R"({"data":[]})"});
  fake.on("GET", "/text/models", {.body = "nope"});
  fake.on("GET", "/denied/models", {.status = 403, .body = R"({"message":"no"})"});
  // An object under "data" is not a recognisable list, while an empty array is one and gets its
  // own message. A provider's own error text is passed on unchanged. The last address uses a
  // closed port, so the connection itself fails.
  struct Case {
    AiProviderConfig provider;
    std::string error;
  } cases[] = {
      {{"x", "X", fake.url("/obj"), "k", ""}, "模型接口没有返回可识别的列表"},
      {{"x", "X", fake.url("/empty"), "k", ""}, "模型接口返回为空"},
      {{"x", "X", fake.url("/denied"), "k", ""}, "no"},
      {{"x", "X", "http://127.0.0.1:" + std::to_string(test::closed_port()), "k", ""},
       "模型接口请求失败: Couldn't connect to server"},
  };
  // The model is left blank throughout, since listing models must work before one has been chosen.
  for (const auto& c : cases) EXPECT_EQ(fetch_ai_models({}, c.provider).error(), c.error);
  // Checks just the start, because the JSON parser's own message follows it.
  EXPECT_TRUE(fetch_ai_models({}, {"x", "X", fake.url("/text"), "k", ""})
                  .error()
                  .starts_with("无法解析模型接口返回: "));
  // Blank fields and the Ollama rule must be caught before anything is sent, so the fake's request
  // count may not change over the next three calls.
  std::size_t sent = fake.requests().size();
  EXPECT_EQ(fetch_ai_models({}, {"x", "X", " ", "k", ""}).error(), "请先填写 API 地址");
  EXPECT_EQ(fetch_ai_models({}, {"ollama", "O", "http://localhost:11434/v1", " ", ""}).error(),
            "请先填写 API Key");
  EXPECT_EQ(fetch_ai_models({}, {"ollama", "O", "http://localhost:1/v1", "ollama", ""}).error(),
            "Ollama 请求只允许发往 localhost/127.0.0.1:11434");
  EXPECT_EQ(fake.requests().size(), sent);
}

}  // namespace
}  // namespace pt
