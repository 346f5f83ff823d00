/*
 * Loads libcurl at run time and fills a table of function pointers, once per process. curl_api
 * gives its callers a pointer to that one table, or the same error, since a failed load is
 * remembered and not tried again.
 */
#include "ai/http/curl_api.hpp"

#include <dlfcn.h>

#include <string>

namespace pt {
namespace {

#ifdef __APPLE__
constexpr const char* kCurlLibrary = "libcurl.4.dylib";
#else
constexpr const char* kCurlLibrary = "libcurl.so.4";
#endif

// dlerror describes the latest failure and clears it, so this belongs right after the call that
// failed.
std::string loader_error() {
  const char* text = ::dlerror();
  return text ? text : "libcurl could not be loaded";
}

// dlsym returns an untyped address and the type comes from slot, so name and slot must belong to
// the same function.
template <class Fn>
bool find(void* library, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(::dlsym(library, name));
  return slot != nullptr;
}

Result<CurlApi> load_curl() {
  // Never closed: handles and callbacks may live until the process ends.
  void* library = ::dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) return fail(loader_error());
  CurlApi api{};
  decltype(&::curl_global_init) global_init = nullptr;
  if (!find(library, "curl_global_init", global_init) ||
      !find(library, "curl_easy_init", api.easy_init) ||
      !find(library, "curl_easy_setopt", api.easy_setopt) ||
      !find(library, "curl_easy_perform", api.easy_perform) ||
      !find(library, "curl_easy_cleanup", api.easy_cleanup) ||
      !find(library, "curl_easy_strerror", api.easy_strerror) ||
      !find(library, "curl_slist_append", api.slist_append) ||
      !find(library, "curl_slist_free_all", api.slist_free_all) ||
      !find(library, "curl_url", api.url) || !find(library, "curl_url_cleanup", api.url_cleanup) ||
      !find(library, "curl_url_set", api.url_set) || !find(library, "curl_url_get", api.url_get) ||
      !find(library, "curl_free", api.free))
    return fail(loader_error());
  // Done inside the one-time load, so the table is not handed out before the setup has run.
  global_init(CURL_GLOBAL_DEFAULT);
  return api;
}

}  // namespace

Result<const CurlApi*> curl_api() {
  // Function-local: loaded by the first caller, the others wait for it.
  static const Result<CurlApi> loaded = load_curl();
  if (!loaded) return fail(loaded.error());
  return &*loaded;
}

}  // namespace pt
