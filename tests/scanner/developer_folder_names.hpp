#pragma once
// Every folder name the scan treats as developer data, written out once for the tests
// of the name check and of the descriptions.
namespace pt::test {

inline constexpr const char* kDeveloperFolderNames[] = {
    ".m2",         "Pods",        ".tox",         "venv",          ".yarn",        ".next",
    ".nuxt",       ".vite",       ".venv",        ".turbo",        "target",       ".build",
    ".gradle",     ".dart_tool",  ".pnpm-store",  ".svelte-kit",   "__pycache__",  ".mypy_cache",
    ".ruff_cache", "DerivedData", "node_modules", ".parcel-cache", ".pytest_cache"};

}  // namespace pt::test
