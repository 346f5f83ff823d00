#pragma once
// Names the uninstaller forms paths from: the variants of a display name and the
// bundle identifier's tests, vendor and product.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pt {

// Every ASCII space replaced by `with` (which may be empty).
std::string replace_spaces(std::string_view text, std::string_view with);

// Trimmed of white space, then every trailing ".app" removed (case-sensitive); nothing
// is trimmed after that.
std::string app_base_name(std::string_view display_name);
// The base, and when it contains a space also the base without spaces, with "_" and
// with "-" for them; sorted by bytes, without repeats. Never empty.
std::vector<std::string> app_name_variants(std::string_view display_name);

// A name may form a path only as one component: not empty, not "." or "..", no "/"
// and no NUL (which would silently shorten the path at the system call).
bool is_single_path_component(std::string_view name);

// At least 4 bytes, contains ".", only ASCII letters, digits, ".", "-", "_".
bool is_usable_bundle_id(std::string_view bundle_id);
// At least 3 bytes of ASCII letters, digits, "_", "-", starting with a letter or digit.
bool is_vendor_token(std::string_view text);

struct VendorProduct {
  std::string vendor;
  std::string product;
};
// com.Example.Tool -> (Example, Tool), case kept; none unless both parts are tokens.
std::optional<VendorProduct> split_vendor_product(std::string_view bundle_id);

}  // namespace pt
