// The page files the loopback server answers: stored forms by Accept-Encoding,
// validators and caching.
#include "shell/page_file_answer.hpp"

#include <gtest/gtest.h>

namespace pt {
namespace {

// The gaps are deliberate: the page has both compressed forms, the script only gzip and the font
// none, so the tests can see what happens when an accepted form is not stored.
const std::vector<EmbeddedFile> kFiles = {
    {"index.html", "<html>page</html>"},
    {"index.html.br", "BR-PAGE"},
    {"index.html.gz", "GZ-PAGE"},
    {"assets/index-AbC123.js", "script"},
    {"assets/index-AbC123.js.gz", "GZ-SCRIPT"},
    {"assets/font-Xy9.woff2", "font"},
};

TEST(PageFileAnswer, AcceptEncodingValues) {
  struct Case {
    std::string_view header, coding;
    bool accepted;
  } cases[] = {
      {"gzip, deflate, br", "br", true},
      {"gzip, deflate", "br", false},
      {"", "gzip", false},
      {"BR;q=0.5", "br", true},
      {"br;q=0, gzip", "br", false},
      {"br; q=0.000", "br", false},
      {"br;q=0.001", "br", true},
      {"*", "gzip", true},
      {"*;q=0", "gzip", false},
      {"gzip;q=0, *", "gzip", false},
      {"brotli", "br", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(accepts_coding(c.header, c.coding), c.accepted) << c.header << " / " << c.coding;
}

// Brotli is preferred over gzip when both are accepted and stored. The script has no Brotli form,
// so "br, gzip" falls to gzip. The page has to be revalidated on each use, while assets may be
// kept for 31536000 seconds, which is 365 days.
TEST(PageFileAnswer, StoredFormTheClientAccepts) {
  struct Case {
    std::string path, accept;
    std::string_view bytes, encoding, cache;
  } cases[] = {
      {"", "gzip, deflate, br", "BR-PAGE", "br", "no-cache"},
      {"index.html", "gzip", "GZ-PAGE", "gzip", "no-cache"},
      {"index.html", "identity", "<html>page</html>", "", "no-cache"},
      {"assets/index-AbC123.js", "br, gzip", "GZ-SCRIPT", "gzip", "max-age=31536000, immutable"},
      {"assets/index-AbC123.js", "", "script", "", "max-age=31536000, immutable"},
      {"assets/font-Xy9.woff2", "br", "font", "", "max-age=31536000, immutable"},
  };
  for (const auto& c : cases) {
    auto a = answer_page_file(kFiles, c.path, c.accept, "");
    EXPECT_EQ(a.status, 200) << c.path;
    EXPECT_EQ(a.bytes, c.bytes) << c.path << " " << c.accept;
    EXPECT_EQ(a.content_encoding, c.encoding) << c.path << " " << c.accept;
    EXPECT_EQ(a.cache_control, c.cache) << c.path;
    // Set whenever another stored form exists, even if the plain bytes are sent, because a cache
    // must not reuse them for a client with other encodings.
    EXPECT_EQ(a.vary_encoding, c.path != "assets/font-Xy9.woff2") << c.path;
  }
  // The content type follows the requested name, not the compressed form that is sent.
  EXPECT_EQ(answer_page_file(kFiles, "", "br", "").content_type, "text/html; charset=utf-8");
  EXPECT_EQ(answer_page_file(kFiles, "assets/index-AbC123.js", "gzip", "").content_type,
            "text/javascript; charset=utf-8");
}

// Each stored form has its own validator, and the empty path shares that of index.html because
// both name the same file.
TEST(PageFileAnswer, ValidatorsPerStoredForm) {
  auto br = answer_page_file(kFiles, "", "br", "");
  auto gz = answer_page_file(kFiles, "", "gzip", "");
  auto plain = answer_page_file(kFiles, "", "", "");
  EXPECT_NE(br.etag, gz.etag);
  EXPECT_NE(gz.etag, plain.etag);
  EXPECT_EQ(br.etag, answer_page_file(kFiles, "index.html", "br", "").etag);
  // With two characters or more, a lone quote cannot count as both the opening and the closing
  // one.
  ASSERT_GE(br.etag.size(), 2u);
  EXPECT_EQ(br.etag.front(), '"');
  EXPECT_EQ(br.etag.back(), '"');

  struct Case {
    std::string if_none_match;
    int status;
  } cases[] = {
      {br.etag, 304},     {"\"other\", " + br.etag, 304}, {"W/" + br.etag, 304}, {"*", 304},
      {gz.etag, 200},  // another stored form's validator
      {"\"other\"", 200},
  };
  for (const auto& c : cases) {
    auto a = answer_page_file(kFiles, "", "br", c.if_none_match);
    EXPECT_EQ(a.status, c.status) << c.if_none_match;
    // The validator is sent with a 304 as well as with a 200.
    EXPECT_EQ(a.etag, br.etag);
    if (c.status == 304) {
      EXPECT_TRUE(a.bytes.empty());
    }
  }
}

TEST(PageFileAnswer, NamesNotAnswered) {
  // The compressed forms can be had only through the plain name; asking for them directly gives
  // 404 although they are in the table.
  for (std::string path :
       {"index.html.br", "assets/index-AbC123.js.gz", "api/invoke", "missing.js", "assets/"}) {
    EXPECT_EQ(answer_page_file(kFiles, path, "br, gzip", "").status, 404) << path;
  }
  // Without a built page the fallback page stands in for index.html.
  auto fallback = answer_page_file({}, "", "br", "");
  EXPECT_EQ(fallback.status, 200);
  EXPECT_FALSE(fallback.bytes.empty());
  EXPECT_EQ(fallback.content_encoding, "");
}

}  // namespace
}  // namespace pt
