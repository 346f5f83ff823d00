#include "support/bundle_fixture.hpp"

#include <plist/plist.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace pt::test {

std::string xml_plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n" +
         body + "\n</plist>\n";
}

std::string binary_plist(const std::string& xml) {
  plist_t root = nullptr;
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
  if (!root) throw std::runtime_error("fixture plist does not parse");
  char* bin = nullptr;
  uint32_t len = 0;
  plist_to_bin(root, &bin, &len);
  plist_free(root);
  std::string out(bin, len);
  std::free(bin);
  if (!out.starts_with("bplist00")) throw std::runtime_error("binary plist not written");
  return out;
}

std::string icns(const std::vector<std::pair<std::string, std::string>>& elements) {
  auto be32 = [](std::size_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  std::string body;
  for (const auto& [type, data] : elements) body += type + be32(data.size() + 8) + data;
  return "icns" + be32(body.size() + 8) + body;
}

void make_dirs(const std::string& path) {
  std::filesystem::create_directories(path);
}

void write_file(const std::string& path, const std::string& content) {
  make_dirs(std::filesystem::path(path).parent_path().string());
  std::ofstream(path, std::ios::binary) << content;
}

void make_link(const std::string& link, const std::string& target) {
  make_dirs(std::filesystem::path(link).parent_path().string());
  std::filesystem::create_symlink(target, link);
}

std::string make_bundle(const std::string& folder, const std::string& name,
                        const std::optional<std::string>& plist_body, PlistForm form,
                        const std::vector<std::string>& resources) {
  std::string bundle = folder + "/" + name;
  make_dirs(bundle + "/Contents/MacOS");
  if (plist_body) {
    std::string xml = xml_plist(*plist_body);
    write_file(bundle + "/Contents/Info.plist", form == PlistForm::Xml ? xml : binary_plist(xml));
  }
  for (const auto& file : resources) write_file(bundle + "/Contents/Resources/" + file);
  return bundle;
}

}  // namespace pt::test
