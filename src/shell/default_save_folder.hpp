#pragma once
// Where the page's own save dialog puts a bare file name in a browser: the user's
// Downloads folder when there is one, else the home folder (never the server's
// working folder).
#include <optional>
#include <string>

namespace pt {

std::optional<std::string> default_save_folder();

}  // namespace pt
