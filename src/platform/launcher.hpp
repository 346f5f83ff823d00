#pragma once
// Hands things to the desktop: a URL to the default handler, a mail draft with an
// attachment, a file shown in the file manager. Values never become options.
#include <string>

#include "util/result.hpp"

namespace pt {

struct MailDraft {
  std::string to;
  std::string subject;
  std::string body;
  std::string attachment;  // absolute path, may be empty
};

// The error text of a launch whose program started but ended with a failure; any other
// error text says why the program could not be started.
inline constexpr const char* kLaunchFailed = "the launched program reported a failure";

class Launcher {
 public:
  virtual ~Launcher() = default;
  virtual Status open_url(const std::string& url) = 0;
  virtual Status compose_mail(const MailDraft& draft) = 0;
  // `path` is absolute.
  virtual Status reveal(const std::string& path) = 0;
};

}  // namespace pt
