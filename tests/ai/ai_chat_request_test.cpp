// The chat request against the fake provider: each kind's request byte for byte, the
// transport's limits, and error texts that never carry the address or the key.
#include "ai/ai_chat_request.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "support/fake_ai_provider.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

using test::FakeAiProvider;
using test::FakeReply;

// expect_no_secret looks for the "TESTKEY" part, so a key that is only partly masked is still
// found. A new value must keep that part.
constexpr const char* kKey = "sk-TESTKEY-5f3a9";

// What no error text may hold: the address, its port, its path or the key.
void expect_no_secret(const std::string& text, const FakeAiProvider& fake) {
  // The parts are searched one by one, because a text could leave out the host and still show the
  // port or the path. The whole text is printed on failure.
  EXPECT_EQ(text.find("127.0.0.1"), std::string::npos) << text;
  EXPECT_EQ(text.find(std::to_string(fake.port())), std::string::npos) << text;
  EXPECT_EQ(text.find("/v1"), std::string::npos) << text;
  EXPECT_EQ(text.find("TESTKEY"), std::string::npos) << text;
}

// Compares what the fake provider received with literal texts. A key is trimmed for the
// Authorization and x-api-key headers, while the Gemini key keeps its spaces as %20 in the query
// and the Claude model keeps them in the body.
TEST(SendAiRequestTest, EachKindSendsItsRequestByteForByte) {
  FakeAiProvider fake;
  // Sends connections meant for the Ollama address to the fake provider, so the URL in that case
  // can stay the real local one.
  HttpTestRoutes routes{{fake.ollama_connect_to()}, ""};
  const std::string reply = test::openai_reply("ok");
  // All paths answer in the OpenAI shape, even for other kinds, because send_ai_request hands the
  // body back unparsed.
  for (const char* path : {"/v1/chat/completions", "/v1/messages", "/v1/anthropic/messages",
                           "/v1beta/models/gemini-x:generateContent"})
    fake.on("POST", path, {.body = reply});

  const std::string openai_body =
      R"({"max_tokens":24,"messages":[{"content":"hi \"there\"","role":"user"}],"model":"gpt-4o",)"
      R"("response_format":{"type":"json_object"},"temperature":0.2})";
  // An empty optional means that the header must be absent, not that it is empty.
  struct Case {
    const char* name;
    AiProviderConfig provider;
    std::string path, query, body;
    std::optional<std::string> authorization, api_key, version;
  } cases[] = {
      {"openai, base ending in a slash",
       {"openai", "O", fake.url("/v1/"), " sk-a1b2c3d4 ", "gpt-4o"},
       "/v1/chat/completions",
       "",
       openai_body,
       "Bearer sk-a1b2c3d4",
       {},
       {}},
      {"capital-O Ollama is an ordinary entry",
       {"Ollama", "O", fake.url("/v1"), "sk-a1b2c3d4", "gpt-4o"},
       "/v1/chat/completions",
       "",
       openai_body,
       "Bearer sk-a1b2c3d4",
       {},
       {}},
      {"ollama",
       {"ollama", "Ollama", "http://localhost:11434/v1", "ollama", "m1"},
       "/v1/chat/completions",
       "",
       R"({"max_tokens":24,"messages":[{"content":"/no_think\n你是只输出 JSON 的接口。不要推理，不要输出思考过程，不要使用 Markdown。","role":"system"},)"
       R"({"content":"/no_think\nhi \"there\"","role":"user"}],"model":"m1","response_format":{"type":"json_object"},)"
       R"("stream":false,"temperature":0.2,"think":false})",
       "Bearer ollama",
       {},
       {}},
      {"claude",
       {"claude", "C", fake.url("/v1"), " ck-a1b2c3d4\t", " claude-x "},
       "/v1/messages",
       "",
       R"({"max_tokens":24,"messages":[{"content":"hi \"there\"","role":"user"}],"model":" claude-x "})",
       {},
       "ck-a1b2c3d4",
       "2023-06-01"},
      {"gemini with the models/ prefix and an untrimmed key",
       {"gemini", "G", fake.url("/v1beta"), " gk-a1b2&c3 ", "models/gemini-x"},
       "/v1beta/models/gemini-x:generateContent",
       "key=%20gk-a1b2%26c3%20",
       R"({"contents":[{"parts":[{"text":"hi \"there\""}],"role":"user"}],"generationConfig":{"maxOutputTokens":24,"temperature":0.2}})",
       {},
       {},
       {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake is shared by all cases, so the count before the call is needed to show that exactly
    // one request was added.
    std::size_t before = fake.requests().size();
    // 24 is the token limit that appears in each body, and 5 is the time limit in seconds.
    auto body = send_ai_request(routes, c.provider, "hi \"there\"", 24, 5);
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(*body, reply);
    auto all = fake.requests();
    ASSERT_EQ(all.size(), before + 1);
    const auto& r = all.back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.query, c.query);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("Accept"), "application/json");
    // HTTP clients can add "Expect: 100-continue" and then wait for the server before sending the
    // body; this header must not go out.
    EXPECT_EQ(r.header("Expect"), std::nullopt);
    EXPECT_EQ(r.header("Authorization"), c.authorization);
    EXPECT_EQ(r.header("x-api-key"), c.api_key);
    EXPECT_EQ(r.header("anthropic-version"), c.version);
    if (c.provider.id == "ollama") {
      // The connection goes to the fake's port, but the header must still name the address from
      // the URL.
      EXPECT_EQ(r.header("Host"), "localhost:11434");
    }
  }
  // The same model with or without "models/" addresses the same place.
  AiProviderConfig plain{"gemini", "G", fake.url("/v1beta/"), "gk-a1b2c3d4", "gemini-x"};
  ASSERT_TRUE(send_ai_request(routes, plain, "x", 1, 5));
  EXPECT_EQ(fake.requests().back().path, "/v1beta/models/gemini-x:generateContent");
}

// The entry's id is "openai" and the host is the loopback address. The domain is found in the path
// alone, and still the key goes into x-api-key and the path ends in /messages.
TEST(SendAiRequestTest, TheAnthropicDomainAnywhereInTheBaseChoosesItsProtocol) {
  FakeAiProvider fake;
  fake.on("POST", "/api.anthropic.com/v1/messages", {.body = test::anthropic_reply("ok")});
  AiProviderConfig p{"openai", "O", fake.url("/api.anthropic.com/v1"), "ck-a1b2c3d4", "c"};
  ASSERT_TRUE(send_ai_request({}, p, "x", 9, 5));
  auto r = fake.only("/api.anthropic.com/v1/messages");
  EXPECT_EQ(r.header("x-api-key"), "ck-a1b2c3d4");
  EXPECT_EQ(r.header("Authorization"), std::nullopt);
}

// Each call gets a limit of one second. The start of the error tells the stage: one prefix for
// failures before a usable answer, including an HTTP error status, and another for failures while
// the body is read.
TEST(SendAiRequestTest, TransportFailuresAnswerWithoutAddressOrKey) {
  FakeAiProvider fake;
  std::string big(64 * 1024, 'x');
  // Four seconds is past both the one-second limit and the three-second bound checked below, so
  // waiting for this reply fails the test.
  fake.on("POST", "/slow/chat/completions", {.body = "{}", .delay = std::chrono::seconds(4)});
  // Bytes keep arriving here, so a limit on idle time alone would not end the call; the limit has
  // to cover the whole transfer.
  fake.on("POST", "/drip/chat/completions",
          {.body = std::string(200, ' '), .drip_every = std::chrono::milliseconds(100)});
  fake.on("POST", "/moved/chat/completions",
          {.status = 302, .body = "", .headers = {{"Location", "/elsewhere/chat/completions"}}});
  // The redirect target would answer properly, so following the redirect would turn the expected
  // error into a success and raise the count checked at the end.
  fake.on("POST", "/elsewhere/chat/completions", {.body = test::openai_reply("moved")});
  // 17 << 20 is 17825792 bytes, one mebibyte more than the cap of 16777216, so the cap must stop
  // the read.
  fake.on("POST", "/huge/chat/completions", {.body = big, .repeat_to_bytes = 17u << 20});
  fake.on("POST", "/cut/chat/completions", {.close_after_headers = true});

  // Only the start of the text is compared, because what follows may vary, as it can after a
  // connection closed early.
  struct Case {
    const char* name;
    std::string base;
    std::string expected_start;
  } cases[] = {
      {"refused", "http://127.0.0.1:" + std::to_string(test::closed_port()) + "/v1",
       "AI 请求失败: Couldn't connect to server"},
      {"no headers in time", fake.url("/slow"), "AI 请求失败: Timeout was reached"},
      {"a body that drips past the time-out", fake.url("/drip"),
       "AI 响应读取失败: Timeout was reached"},
      {"a redirect is not followed", fake.url("/moved"), "AI 请求失败: HTTP 302 Found"},
      {"a body past the cap", fake.url("/huge"),
       "AI 响应读取失败: response body is larger than 16777216 bytes"},
      {"closed after the headers", fake.url("/cut"), "AI 响应读取失败: "},
      {"not http", "ftp://127.0.0.1:" + std::to_string(fake.port()) + "/v1",
       "AI 请求失败: Unsupported protocol"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AiProviderConfig p{"deepseek", "D", c.base, kKey, "m"};
    auto started = std::chrono::steady_clock::now();
    auto body = send_ai_request({}, p, "x", 1, 1);
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(body);
    EXPECT_TRUE(body.error().starts_with(c.expected_start)) << body.error();
    expect_no_secret(body.error(), fake);
    // Leaves two seconds of slack over the limit while staying below the four-second delay.
    EXPECT_LT(took, std::chrono::milliseconds(3000));
  }
  EXPECT_EQ(fake.count("/elsewhere/chat/completions"), 0u);
}

// The byte E9 is é in ISO-8859-1 and comes back as the two UTF-8 bytes C3 A9. The byte FF is never
// valid in UTF-8 and becomes U+FFFD, so a bad byte does not fail the call.
TEST(SendAiRequestTest, BodiesAreDecodedByTheirCharset) {
  FakeAiProvider fake;
  fake.on("POST", "/latin/chat/completions",
          {.content_type = "application/json; charset=ISO-8859-1", .body = "{\"a\":\"caf\xE9\"}"});
  fake.on("POST", "/broken/chat/completions", {.body = "{\"a\":\"x\xFFy\"}"});
  // The parameter name has a capital letter and its value is quoted; both are legal in a
  // Content-Type header.
  fake.on("POST", "/quoted/chat/completions",
          {.content_type = "text/plain; Charset=\"utf-8\"", .body = "ok"});
  AiProviderConfig p{"deepseek", "D", fake.url("/latin"), kKey, "m"};
  EXPECT_EQ(send_ai_request({}, p, "x", 1, 5).value(), "{\"a\":\"caf\u00e9\"}");
  p.baseUrl = fake.url("/broken");
  EXPECT_EQ(send_ai_request({}, p, "x", 1, 5).value(), "{\"a\":\"x\uFFFDy\"}");
  p.baseUrl = fake.url("/quoted");
  EXPECT_EQ(send_ai_request({}, p, "x", 1, 5).value(), "ok");
}

// A line break inside a header value would end the header and start another. Gemini carries its
// key in the query, yet it gets the same refusal, so the check does not depend on where the key
// goes.
TEST(SendAiRequestTest, AKeyWithControlCharactersNeverLeaves) {
  FakeAiProvider fake;
  fake.on("POST", "/v1/chat/completions", {.body = test::openai_reply("ok")});
  fake.on("POST", "/v1/messages", {.body = test::anthropic_reply("ok")});
  for (const char* id : {"openai", "claude", "gemini"}) {
    for (std::string key :
         {std::string(kKey) + "\r\nX-Evil: 1", std::string("sk-TESTKEY\x01-5f3a9")}) {
      AiProviderConfig p{id, "x", fake.url("/v1"), key, "m"};
      auto body = send_ai_request({}, p, "x", 1, 5);
      ASSERT_FALSE(body);
      EXPECT_EQ(body.error(), "AI 请求失败: invalid header value");
    }
  }
  // The error alone would not show that the refusal came before sending; the empty request list
  // does.
  EXPECT_TRUE(fake.requests().empty());
}

// The provider's own message becomes the error text, with the key replaced by ***. The first key
// is configured with a leading space but echoed without it, so the trimmed form has to be
// recognised.
TEST(SendAiRequestTest, AKeyEchoedByTheProviderIsReplaced) {
  FakeAiProvider fake;
  fake.on("POST", "/v1/chat/completions",
          {.status = 401, .body = std::string(R"({"error":{"message":"bad key )") + kKey + "\"}}"});
  fake.on("POST", "/v1beta/models/g:generateContent",
          {.status = 400, .body = R"({"message":"key sk-TESTKEY%2F5f3a9 refused"})"});
  AiProviderConfig p{"openai", "O", fake.url("/v1"), std::string(" ") + kKey, "m"};
  EXPECT_EQ(send_ai_request({}, p, "x", 1, 5).error(), "bad key ***");
  // The slash is sent as %2F, and the provider echoes that encoded form, which differs from the
  // configured key and must be replaced too.
  AiProviderConfig g{"gemini", "G", fake.url("/v1beta"), "sk-TESTKEY/5f3a9", "g"};
  EXPECT_EQ(send_ai_request({}, g, "x", 1, 5).error(), "key *** refused");
  EXPECT_EQ(fake.requests().back().query, "key=sk-TESTKEY%2F5f3a9");
}

// The bases break the rule in different ways: an extra path segment, https, and no scheme. The
// route to the fake is in place, so a request sent to the Ollama address would be recorded.
TEST(SendAiRequestTest, TheOllamaEntryOnlyReachesTheLocalAddress) {
  FakeAiProvider fake;
  // Valid settings are checked first: nothing is sent for an entry off the rule.
  for (const char* base :
       {"http://127.0.0.1:11434/v1/x", "https://localhost:11434/v1", "localhost:11434"}) {
    AiProviderConfig p{"ollama", "O", base, "ollama", "m"};
    EXPECT_FALSE(send_ai_request({{fake.ollama_connect_to()}}, p, "x", 1, 5));
  }
  EXPECT_TRUE(fake.requests().empty());
}

// Blank counts as missing, and the ideographic space U+3000 counts as blank. The Ollama base lacks
// port 11434, so it is refused although its host is local.
TEST(SendAiRequestTest, ValidationComesFirst) {
  FakeAiProvider fake;
  struct Case {
    AiProviderConfig provider;
    const char* error;
  } cases[] = {
      {{"openai", "O", " ", kKey, "m"}, "请先填写 API 地址"},
      {{"openai", "O", fake.url("/v1"), "\u3000", "m"}, "请先填写 API Key"},
      {{"openai", "O", fake.url("/v1"), kKey, " "}, "请先选择或填写模型"},
      {{"ollama", "O", "http://localhost/v1", "ollama", "m"},
       "Ollama 请求只允许发往 localhost/127.0.0.1:11434"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(send_ai_request({}, c.provider, "x", 1, 5).error(), c.error);
  // The fake has no replies registered, but it would still have to stay without requests for every
  // case to count as refused beforehand.
  EXPECT_TRUE(fake.requests().empty());
}

}  // namespace
}  // namespace pt

namespace pt {
namespace {

// Both variables point to a closed port, so a call that used the proxy could not connect. Success
// and one counted request show a direct connection.
TEST(SendAiRequestTest, LoopbackNeverGoesThroughAnEnvironmentProxy) {
  FakeAiProvider fake;
  fake.on("POST", "/v1/chat/completions", {.body = test::openai_reply("direct")});
  const std::string proxy = "http://127.0.0.1:" + std::to_string(test::closed_port());
  setenv("http_proxy", proxy.c_str(), 1);
  setenv("ALL_PROXY", proxy.c_str(), 1);
  auto body = send_ai_request({}, {"deepseek", "D", fake.url("/v1"), kKey, "m"}, "x", 1, 5);
  // The variables are removed before the assertion, because a failed ASSERT leaves the test at
  // once and later tests in this process would inherit the proxy.
  unsetenv("http_proxy");
  unsetenv("ALL_PROXY");
  ASSERT_TRUE(body) << body.error();
  EXPECT_EQ(fake.count("/v1/chat/completions"), 1u);
}

}  // namespace
}  // namespace pt

namespace pt {
namespace {

// A self-signed certificate for 127.0.0.1, made for this test.
test::TlsFiles make_certificate(const std::string& dir) {
  test::TlsFiles tls{dir + "/cert.pem", dir + "/key.pem"};
  // The address is also given as a subject alternative name, since clients match an IP address
  // against that entry. -nodes leaves the key without a passphrase, so it can be loaded
  // unattended.
  std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout " +
      tls.key + " -out " + tls.certificate + " >/dev/null 2>&1";
  // Empty names tell the caller that no certificate was made, and the test is then skipped and not
  // failed.
  if (std::system(command.c_str()) != 0) return {};
  return tls;
}

// Makes the same call twice, first without and then with the certificate as a trusted one, so
// trust is the only difference between refusal and success.
TEST(SendAiRequestTest, TlsPeersAreVerified) {
  test::TempHome home;
  auto tls = make_certificate(home.root());
  if (tls.certificate.empty()) GTEST_SKIP() << "openssl could not make a certificate";
  FakeAiProvider fake(tls);
  fake.on("POST", "/v1/chat/completions", {.body = test::openai_reply("secure")});
  AiProviderConfig p{"deepseek", "D", fake.url("/v1"), kKey, "m"};
  auto refused = send_ai_request({}, p, "x", 1, 5);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("AI 请求失败: SSL")) << refused.error();
  expect_no_secret(refused.error(), fake);
  // The connection is given up during the TLS handshake, before any HTTP request and therefore
  // before the key is sent.
  EXPECT_TRUE(fake.requests().empty());
  // Trusting the test's own certificate lets the same request through.
  auto trusted = send_ai_request({{}, tls.certificate}, p, "x", 1, 5);
  ASSERT_TRUE(trusted) << trusted.error();
  // One request in total: the trusted call's, none from the refused one.
  EXPECT_EQ(fake.count("/v1/chat/completions"), 1u);
}

}  // namespace
}  // namespace pt
