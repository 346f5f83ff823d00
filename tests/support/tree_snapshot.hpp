#pragma once
// Every entry below a folder with its kind and content (files) or target (links), to
// prove a folder came through an operation byte for byte.
#include <map>
#include <string>

namespace pt::test {

// Key: path relative to `root`; value: "file:<content>", "dir" or "link:<target>".
std::map<std::string, std::string> tree_snapshot(const std::string& root);

}  // namespace pt::test
