#pragma once
// A Launcher for tests: records every request and answers with the preset outcome.
#include <string>
#include <vector>

#include "platform/launcher.hpp"

namespace pt::test {

class RecordingLauncher : public Launcher {
 public:
  Status open_url(const std::string& url) override;
  Status compose_mail(const MailDraft& draft) override;
  Status reveal(const std::string& path) override;

  std::vector<std::string> urls;
  std::vector<MailDraft> drafts;
  std::vector<std::string> revealed;

  Status url_outcome = {};
  Status mail_outcome = {};
  Status reveal_outcome = {};
};

}  // namespace pt::test
