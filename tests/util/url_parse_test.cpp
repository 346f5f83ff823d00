#include "util/url_parse.hpp"

#include <gtest/gtest.h>

namespace pt {
namespace {

struct Parsed {
  const char* text;
  std::string scheme;
  std::string host;
  std::optional<int> port;
  std::string path;
};

// As a browser reads them: the parts the callers compare.
TEST(ParseUrl, ReadsAddressesAsABrowserDoes) {
  const Parsed cases[] = {
      {"http://example.com", "http", "example.com", std::nullopt, "/"},
      {"HTTPS://ExAmPle.COM:8443/A/b", "https", "example.com", 8443, "/A/b"},
      {"http://example.com:80/", "http", "example.com", std::nullopt, "/"},
      {"https://example.com:443", "https", "example.com", std::nullopt, "/"},
      {"http://example.com:443/", "http", "example.com", 443, "/"},
      {"http://example.com:/x", "http", "example.com", std::nullopt, "/x"},
      {"http://h:0080/", "http", "h", std::nullopt, "/"},
      {"ws://h:8080", "ws", "h", 8080, "/"},
      {"  \x01http://h/p \x1f", "http", "h", std::nullopt, "/p"},
      {"ht\ttp://h\n/p\r", "http", "h", std::nullopt, "/p"},
      {"http://user:pass@host/p", "http", "host", std::nullopt, "/p"},
      {"http://a@b@c/", "http", "c", std::nullopt, "/"},
      {"http:\\\\host\\a\\b", "http", "host", std::nullopt, "/a/b"},
      {"http:host/x", "http", "host", std::nullopt, "/x"},
      {"http:///host/x", "http", "host", std::nullopt, "/x"},
      {"http://h/p?q=1#frag", "http", "h", std::nullopt, "/p"},
      {"http://h?q", "http", "h", std::nullopt, "/"},
      {"http://h#/x", "http", "h", std::nullopt, "/"},
      {"http://h/a/./b/../c", "http", "h", std::nullopt, "/a/c"},
      {"http://h/a/..", "http", "h", std::nullopt, "/"},
      {"http://h/a/b/..", "http", "h", std::nullopt, "/a/"},
      {"http://h/a/.", "http", "h", std::nullopt, "/a/"},
      {"http://h/../../x", "http", "h", std::nullopt, "/x"},
      {"http://h/a/%2e%2E/b", "http", "h", std::nullopt, "/b"},
      {"http://h/a/.%2e", "http", "h", std::nullopt, "/"},
      {"http://h//a", "http", "h", std::nullopt, "//a"},
      {"http://%6c%6F%63alhost/", "http", "localhost", std::nullopt, "/"},
      {"http://127.0.0.1:11434/api", "http", "127.0.0.1", 11434, "/api"},
      {"http://127.1/", "http", "127.0.0.1", std::nullopt, "/"},
      {"http://0x7f.1/", "http", "127.0.0.1", std::nullopt, "/"},
      {"http://0177.0.0.1/", "http", "127.0.0.1", std::nullopt, "/"},
      {"http://2130706433/", "http", "127.0.0.1", std::nullopt, "/"},
      {"http://0x7F000001/", "http", "127.0.0.1", std::nullopt, "/"},
      {"http://127.0.0.1./", "http", "127.0.0.1", std::nullopt, "/"},
      {"http://0/", "http", "0.0.0.0", std::nullopt, "/"},
      {"http://1.2.3.0x/", "http", "1.2.3.0", std::nullopt, "/"},
      {"http://[::1]:8080/x", "http", "[::1]", 8080, "/x"},
      {"http://[::FFFF:127.0.0.1]/", "http", "[::ffff:127.0.0.1]", std::nullopt, "/"},
      {"http://0x1g/", "http", "0x1g", std::nullopt, "/"},  // not a number: a name
  };
  for (const auto& c : cases) {
    auto url = parse_url(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->scheme, c.scheme) << c.text;
    EXPECT_EQ(url->host, c.host) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
    EXPECT_EQ(url->path, c.path) << c.text;
    EXPECT_TRUE(url->special) << c.text;
    EXPECT_TRUE(url->host_is_ascii) << c.text;
  }
}

TEST(ParseUrl, RefusesWhatIsNotAnAbsoluteAddress) {
  const char* cases[] = {
      "",
      "   ",
      "http",
      "1http://h/",
      "://h",
      "http://",
      "http:///",
      "http://:80/",
      "http://user@/",
      "http://h:65536/",
      "http://h:99999999999999999999/",
      "http://h:8o/",
      "http://h:-1/",
      "http://a b/",
      "http://a%20b/",
      "http://a%2fb/",
      "http://a<b/",
      "http://a^b/",
      "http://a|b/",
      "http://%ff/",
      "http://1.2.3.256/",
      "http://1.2.65536/",
      "http://256.1.1.1/",
      "http://4294967296/",
      "http://1.2.3.4.5/",
      "http://1..2/",
      "http://foo.1/",
      "http://09/",
      "http://example.0x/",  // ends in a number, yet is no address
      "http://[::1/",
      "http://[]/",
      "http://[::1]x/",
      "http://[::1]:x/",
      "http://[::g]/",
  };
  for (const char* c : cases) {
    auto url = parse_url(c);
    EXPECT_FALSE(url) << c << " -> " << (url ? url->host : "");
    if (!url) {
      EXPECT_EQ(url.error(), "invalid URL") << c;
    }
  }
}

TEST(ParseUrl, OtherSchemesAndHostsOutsideTheSubset) {
  auto mail = parse_url("MailTo:a@b.c");
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->scheme, "mailto");
  EXPECT_FALSE(mail->special);
  EXPECT_EQ(mail->path, "a@b.c");
  EXPECT_EQ(mail->host, "");

  auto file = parse_url("file:///etc/hosts");
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->special);
  EXPECT_EQ(file->host, "");

  // A non-ASCII host is reported as such, never turned into some ASCII host.
  for (const char* text : {"http://b\xc3\xbc"
                           "cher.de/",
                           "http://%C3%BC.example/"}) {
    auto url = parse_url(text);
    ASSERT_TRUE(url) << text;
    EXPECT_FALSE(url->host_is_ascii) << text;
  }
}

TEST(DefaultPort, KnownSchemesOnly) {
  EXPECT_EQ(default_port("http"), 80);
  EXPECT_EQ(default_port("ws"), 80);
  EXPECT_EQ(default_port("https"), 443);
  EXPECT_EQ(default_port("wss"), 443);
  EXPECT_EQ(default_port("ftp"), 21);
  EXPECT_EQ(default_port("file"), std::nullopt);
  EXPECT_EQ(default_port("HTTP"), std::nullopt);
}

}  // namespace
}  // namespace pt
