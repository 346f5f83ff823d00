/*
 * Finds the charset in the Content-Type, then converts the body through iconv, or only repairs it
 * as UTF-8 when the label is absent, names UTF-8, is not plain or is unknown to iconv. The
 * conversion works through a fixed buffer and replaces bad input instead of failing, so the caller
 * gets text and no error.
 */
#include "ai/http/body_charset.hpp"

#include <iconv.h>

#include <cctype>
#include <cerrno>

#include "util/text.hpp"

namespace pt {
namespace {

std::string trim_ascii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// Browsers read the Latin-1 labels as windows-1252, a superset; so does this.
std::string iconv_name(const std::string& label) {
  for (const char* latin : {"iso-8859-1", "iso8859-1", "latin1", "l1", "us-ascii", "ascii",
                            "iso_8859-1", "cp819", "windows-1252"})
    if (label == latin) return "WINDOWS-1252";
  return label;
}

// The label comes from the server: only plain names reach iconv (no "//" suffixes).
bool is_plain_label(const std::string& label) {
  if (label.size() > 40) return false;
  for (char c : label)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
          c == ':'))
      return false;
  return true;
}

void append_replacement(std::string& out) {
  out += "\xEF\xBF\xBD";
}

std::string decode_with(iconv_t cd, std::string_view body) {
  std::string out;
  char* in = const_cast<char*>(body.data());
  std::size_t in_left = body.size();
  char buffer[4096];
  // iconv moves in and in_left past what it has read, so each round goes on from there. Success
  // means the input is used up and ends the loop; E2BIG means only that the buffer is full, and
  // its content has already been appended.
  while (in_left > 0) {
    char* dst = buffer;
    std::size_t dst_left = sizeof buffer;
    std::size_t r = iconv(cd, &in, &in_left, &dst, &dst_left);
    out.append(buffer, sizeof buffer - dst_left);
    if (r != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    append_replacement(out);
    if (errno == EINVAL) break;  // an incomplete sequence at the end
    ++in;                        // EILSEQ: skip the offending byte
    --in_left;
    // Puts the converter back in its initial shift state, so the bytes after the bad one are read
    // afresh.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return lossy_utf8(out);
}

}  // namespace

std::string content_type_charset(std::string_view content_type) {
  std::size_t pos = content_type.find(';');
  while (pos != std::string_view::npos) {
    std::string_view rest = content_type.substr(pos + 1);
    std::size_t next = rest.find(';');
    std::string param = trim_ascii(rest.substr(0, next));
    std::size_t eq = param.find('=');
    if (eq != std::string::npos && ascii_lower(trim_ascii(param.substr(0, eq))) == "charset") {
      std::string value = trim_ascii(param.substr(eq + 1));
      // charset="GBK" gives gbk. The length test keeps a lone quote from matching as both ends.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      return ascii_lower(value);
    }
    // next counts from pos + 1, so it is shifted back: in "text/html;a=b;charset=x", pos 9 and
    // next 3 give 13, the second semicolon.
    pos = next == std::string_view::npos ? next : pos + 1 + next;
  }
  return "";
}

std::string decode_body_text(std::string_view body, std::string_view content_type) {
  std::string label = content_type_charset(content_type);
  if (label.empty() || label == "utf-8" || label == "utf8" || !is_plain_label(label))
    return lossy_utf8(body);
  iconv_t cd = iconv_open("UTF-8", iconv_name(label).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return lossy_utf8(body);
  std::string out = decode_with(cd, body);
  iconv_close(cd);
  return out;
}

}  // namespace pt
