/*
 * Tests the two steps that turn a provider's HTTP answer into text. The first accepts or refuses
 * the response by its status and picks the best error message from the body. The second finds the
 * reply text in an accepted body, wherever the different providers put it. Both return either text
 * or a message for the user, which is why the tables hold one text column for both outcomes.
 */
#include "ai/ai_response.hpp"

#include <gtest/gtest.h>

#include "util/text.hpp"

namespace pt {
namespace {

TEST(ReadAiResponseTest, StatusAndProviderMessages) {
  // An error message is looked for in error.message, then error.error, then the top-level message.
  // Values that are not strings are skipped, so the number 7 gives way to "top". If none is found,
  // the message names the status, and the HTML body is not shown.
  struct Case {
    long status;
    std::string body;
    std::string content_type;
    bool ok;
    std::string text;
  } cases[] = {
      {200, "{\"x\":1}", "application/json", true, "{\"x\":1}"},
      {204, "", "", true, ""},
      {401, R"({"error":{"message":"bad key"}})", "", false, "bad key"},
      {429, R"({"error":{"error":"slow down"}})", "", false, "slow down"},
      {400, R"({"error":{"message":7},"message":"top"})", "", false, "top"},
      {500, "<html>oops</html>", "text/html", false, "AI 请求失败: HTTP 500 Internal Server Error"},
      {404, R"({"error":"x"})", "", false, "AI 请求失败: HTTP 404 Not Found"},
      {302, "", "", false, "AI 请求失败: HTTP 302 Found"},
      {599, "", "", false, "AI 请求失败: HTTP 599 <unknown status code>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto r = read_ai_response({c.status, c.content_type, c.body, std::nullopt});
    ASSERT_EQ(r.has_value(), c.ok);
    EXPECT_EQ(c.ok ? *r : r.error(), c.text);
  }
  // The status is 200, but the transfer broke off, so the partial body must not be accepted.
  HttpResponse cut{200, "", "{", std::string("Timeout was reached")};
  EXPECT_EQ(read_ai_response(cut).error(), "AI 响应读取失败: Timeout was reached");
}

TEST(ExtractAiReplyTextTest, ReplyLocationsAndTheirErrors) {
  // Longer than the preview limit of 240 characters, so that the cut becomes visible in the error
  // text.
  std::string long_reasoning;
  for (int i = 0; i < 500; ++i) long_reasoning += "想";
  // An error object wins even when usable text stands beside it. A body that is valid JSON but not
  // an object is treated as one without text.
  struct Case {
    std::string body;
    bool ok;
    std::string text;
  } cases[] = {
      {R"({"choices":[{"message":{"content":"  hi  "}}]})", true, "hi"},
      {R"({"content":[{"type":"text","text":"claude"}]})", true, "claude"},
      {R"({"candidates":[{"content":{"parts":[{"text":"gem"}]}}]})", true, "gem"},
      // Tried in order whatever the kind: a blank first place falls through.
      {R"({"choices":[{"message":{"content":" "}}],"content":[{"text":"second"}]})", true,
       "second"},
      {R"({"error":{"message":"quota"},"choices":[{"message":{"content":"hi"}}]})", false, "quota"},
      {R"({"choices":[{"message":{"content":"","reasoning_content":")" + long_reasoning +
           R"("},"finish_reason":"length"}]})",
       false,
       "AI 响应没有 content；finish_reason=length；reasoning_preview=" +
           first_code_points(long_reasoning, 240)},
      {R"({"content":[{"type":"tool_use"}]})", false,
       "AI 响应没有可用文本内容；finish_reason=unknown"},
      {R"([1,2])", false, "AI 响应没有可用文本内容；finish_reason=unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 80));
    auto r = extract_ai_reply_text(c.body);
    ASSERT_EQ(r.has_value(), c.ok);
    EXPECT_EQ(c.ok ? *r : r.error(), c.text);
  }
  EXPECT_EQ(code_point_count(first_code_points(long_reasoning, 240)), 240u);
  EXPECT_TRUE(extract_ai_reply_text("OK").error().starts_with("无法解析 AI 响应: "));
}

}  // namespace
}  // namespace pt
