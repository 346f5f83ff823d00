/*
 * Checks the text that passes between the page and the native side. Calls from the page are parsed
 * into an id, a command and arguments; answers and events go back as JSON envelopes, which are
 * quoted once more as a string literal inside a script for the page to run. The last test covers
 * which addresses lead to the app's own assets and which links may be opened outside.
 */
#include "shell/page_script.hpp"

#include <gtest/gtest.h>

namespace pt {
namespace {

// The explicit length of 8 keeps the NUL inside the input, which would otherwise end the string
// after "nul". The line separators U+2028 and U+2029 come out as escapes, other non-ASCII text
// stays as it is, and an invalid byte becomes U+FFFD, written as EF BF BD.
TEST(PageScript, StringLiteralsCarryAnyText) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", R"("plain")"},
      {R"(a"b\c)", R"("a\"b\\c")"},
      {"line\nbreak\r\t", R"("line\nbreak\r\t")"},
      {std::string("nul\0esc\x1b", 8), R"("nul\u0000esc\u001b")"},
      {"sep\u2028para\u2029", R"("sep\u2028para\u2029")"},
      {"</script><!--", R"("</script><!--")"},
      {"中文 é", R"("中文 é")"},
      {"bad\xff", "\"bad\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) EXPECT_EQ(js_string_literal(c.in), c.out) << c.in;
}

TEST(PageScript, EnvelopesAndScript) {
  EXPECT_EQ(answer_envelope(Json(7), Json::object({{"a", 1}})),
            R"({"id":7,"ok":true,"value":{"a":1}})");
  EXPECT_EQ(answer_envelope(Json(8), Result<Json>(fail("没有找到 \"x\""))),
            R"({"id":8,"ok":false,"error":"没有找到 \"x\""})");
  EXPECT_EQ(answer_envelope(Json(9), Json(nullptr)), R"({"id":9,"ok":true,"value":null})");
  // The payload is already JSON text and goes in unquoted, so "null" becomes a real null.
  EXPECT_EQ(event_envelope("menu:settings", "null"), R"({"event":"menu:settings","payload":null})");
  // A value that tries to close the call and run code stays inside the string.
  std::string script = receive_script(answer_envelope(Json(1), Json("\"),alert(1),(\"")));
  // The text is escaped twice, once as JSON and once as a literal, so a quote in the value ends up
  // behind three backslashes. The typeof test makes the script do nothing on a page that has not
  // set up the receiver.
  EXPECT_EQ(script, R"(typeof window.__pellacorReceive === "function" && window.__pellacorReceive()"
                    R"("{\"id\":1,\"ok\":true,\"value\":\"\\\"),alert(1),(\\\"\"}");)");
}

TEST(PageScript, BridgeMessages) {
  // When a key is repeated, the last value wins, so a ends up as 2.
  auto m = parse_bridge_message(R"({"id":3,"cmd":"get_prefs","args":{"a":1,"a":2}})");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->id, 3);
  EXPECT_EQ(m->cmd, "get_prefs");
  EXPECT_EQ(m->args, Json::object({{"a", 2}}));
  auto no_args = parse_bridge_message(R"({"id":4,"cmd":"x"})");
  ASSERT_TRUE(no_args);
  EXPECT_EQ(no_args->args, Json::object());
  auto list_args = parse_bridge_message(R"({"id":5,"cmd":"x","args":[1]})");
  ASSERT_TRUE(list_args);
  EXPECT_TRUE(list_args->args.is_array());  // the dispatcher answers it as bad arguments
  // The id must be a number and cmd a string, and both are required; only args may be left out.
  for (const char* bad : {"", "[]", R"({"cmd":"x"})", R"({"id":"1","cmd":"x"})", R"({"id":1})",
                          R"({"id":1,"cmd":2})", "{"})
    EXPECT_FALSE(parse_bridge_message(bad)) << bad;
}

TEST(PageScript, AppAddressesAndExternalLinks) {
  // The query and the fragment are cut off and a bare slash means index.html. The slash after the
  // host is required, so a longer host that merely begins with localhost does not match.
  struct Case {
    std::string uri;
    std::optional<std::string> asset;
  } cases[] = {
      {"pellacor://localhost/", "index.html"},
      {"pellacor://localhost/index.html", "index.html"},
      {"pellacor://localhost/assets/app.js?v=1#x", "assets/app.js"},
      {"pellacor://localhost", std::nullopt},
      {"pellacor://localhost.evil/index.html", std::nullopt},
      {"pellacor://other/index.html", std::nullopt},
      {"https://localhost/index.html", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(app_asset_path(c.uri), c.asset) << c.uri;

  // Links are chosen by a list of allowed schemes, compared without regard to case; text without a
  // scheme is refused.
  for (const char* ok : {"http://example.com", "HTTPS://example.com/x", "mailto:a@b.c", "tel:+1"})
    EXPECT_TRUE(is_external_url_allowed(ok)) << ok;
  for (const char* no : {"file:///etc/passwd", "javascript:alert(1)", "pellacor://localhost/",
                         "ftp://x", "x-apple.systempreferences:", "", "example.com"})
    EXPECT_FALSE(is_external_url_allowed(no)) << no;
}

}  // namespace
}  // namespace pt
