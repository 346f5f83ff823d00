#pragma once
// Application bundles for tests: Info.plist written as XML or, through libplist, in
// the binary form; resources and icons; links.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pt::test {

enum class PlistForm { Xml, Binary };

// A complete XML property list around `body` (e.g. "<dict>...</dict>").
std::string xml_plist(const std::string& body);
// The same property list in the binary form.
std::string binary_plist(const std::string& xml);

// Creates `folder/name` with Contents/Info.plist (when `plist_body` is given) and empty
// files in Contents/Resources; answers the bundle path.
std::string make_bundle(const std::string& folder, const std::string& name,
                        const std::optional<std::string>& plist_body,
                        PlistForm form = PlistForm::Xml,
                        const std::vector<std::string>& resources = {});

// An .icns file of these (type, data) elements, e.g. {"ic07", <a 128-pixel PNG>}.
std::string icns(const std::vector<std::pair<std::string, std::string>>& elements);

void write_file(const std::string& path, const std::string& content = "");
void make_dirs(const std::string& path);
void make_link(const std::string& link, const std::string& target);

}  // namespace pt::test
