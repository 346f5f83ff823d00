/*
 * Each request is stored before the preset outcome is returned, so one that is made to fail is
 * still recorded.
 */
#include "support/recording_launcher.hpp"

namespace pt::test {

Status RecordingLauncher::open_url(const std::string& url) {
  urls.push_back(url);
  return url_outcome;
}

Status RecordingLauncher::compose_mail(const MailDraft& draft) {
  drafts.push_back(draft);
  return mail_outcome;
}

Status RecordingLauncher::reveal(const std::string& path) {
  revealed.push_back(path);
  return reveal_outcome;
}

}  // namespace pt::test
