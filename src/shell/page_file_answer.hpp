#pragma once
// How the loopback server answers a GET for a page file: the stored compressed form the
// client accepts (the build keeps "<file>.br" and "<file>.gz" next to each text file),
// a validator per stored form, and long caching for the hashed names under assets/.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/embedded_file.hpp"

namespace pt {

struct PageFileAnswer {
  int status = 200;              // 200, 304 or 404
  std::string_view bytes;        // the stored form (empty for 304 and 404)
  std::string content_type;      // of the file itself, whatever the stored form
  std::string content_encoding;  // "br", "gzip" or empty
  std::string etag;              // quoted; empty for 404
  std::string cache_control;
  bool vary_encoding = false;  // the file has compressed forms
};

// Whether `accept_encoding` (an Accept-Encoding value) allows `coding`: named, or "*",
// with a q-value above 0.
bool accepts_coding(std::string_view accept_encoding, std::string_view coding);

// `path` is the request path without its leading "/" ("" is index.html). The stored
// forms themselves are not answered by name, nor anything under api/.
PageFileAnswer answer_page_file(const std::vector<EmbeddedFile>& files, std::string path,
                                std::string_view accept_encoding, std::string_view if_none_match);

}  // namespace pt
