#pragma once
// Folders named after an application's product inside a folder named after its vendor
// (Application Support/Acme/photokit-helper for com.acme.PhotoKit "Photo Kit").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pt {

// The display name in lower case equals one of the 19 names that are too common to
// search by ("music", "notes", ...).
bool is_generic_app_name(std::string_view display_name);

// Lower-case base name, without spaces, with "-" and with "_" for them, and the
// product; sorted, without repeats.
std::vector<std::string> app_name_tokens(std::string_view display_name,
                                         const std::optional<std::string>& product);

// The lower-case name equals a token or starts with it followed by " ", "-", "_" or ".".
bool matches_app_name_token(std::string_view lower_name, const std::vector<std::string>& tokens);

// Folders at depth exactly 2 under each root whose parent is named after the vendor
// and whose own name matches a token; nothing for a name of 3 bytes or less, a generic
// name or an identifier without vendor and product.
std::vector<std::string> find_vendor_product_folders(std::string_view bundle_id,
                                                     std::string_view display_name,
                                                     const std::vector<std::string>& roots);

}  // namespace pt
