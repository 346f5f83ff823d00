#include "platform/linux/trash_info.hpp"

#include <glib.h>

#include <cstring>
#include <memory>

namespace pt {
namespace {

// NAME_MAX, less the record's suffix: the entry and its record share the name.
constexpr std::size_t kEntryNameMax = 255 - std::char_traits<char>::length(kTrashInfoSuffix);

// At most `size` bytes of `text`, never ending inside a UTF-8 sequence.
std::string cut_at_character(const std::string& text, std::size_t size) {
  if (text.size() <= size) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  return text.substr(0, size);
}

}  // namespace

std::string trash_info_text(const std::string& origin, SystemTime when) {
  std::unique_ptr<char, decltype(&g_free)> escaped(g_uri_escape_string(origin.c_str(), "/", FALSE),
                                                   g_free);
  return std::string("[Trash Info]\nPath=") + escaped.get() +
         "\nDeletionDate=" + format_local(when, "%Y-%m-%dT%H:%M:%S") + "\n";
}

std::string trash_entry_name(const std::string& name, int attempt) {
  std::string stem = name;
  std::string ext;
  std::string tag = attempt > 1 ? "." + std::to_string(attempt) : "";
  if (!tag.empty()) {
    // A leading dot marks a hidden name, not an extension.
    auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && name.size() - dot + tag.size() < kEntryNameMax / 2) {
      stem = name.substr(0, dot);
      ext = name.substr(dot);
    }
  }
  return cut_at_character(stem, kEntryNameMax - tag.size() - ext.size()) + tag + ext;
}

}  // namespace pt
