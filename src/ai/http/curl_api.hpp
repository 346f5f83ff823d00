#pragma once
// libcurl, loaded the first time a request needs it. The library and the many it stands
// on (two TLS stacks, Kerberos, LDAP, SSH ...) take longer to load than the rest of the
// program together, and a run that sends no AI request never needs them.
#include <curl/curl.h>

#include "util/result.hpp"

namespace pt {

struct CurlApi {
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_url) url;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_free) free;
};

// Loaded and initialised (curl_global_init) once for the process; the loader's text
// when the library or one of its functions cannot be found.
Result<const CurlApi*> curl_api();

}  // namespace pt
