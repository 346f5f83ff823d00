#pragma once
// The Linux desktop hand-off: xdg-open for URLs, xdg-email for a mail draft with an
// attachment, the file manager's org.freedesktop.FileManager1.ShowItems call to reveal
// a file (xdg-open of its folder when no file manager answers). Every value is its own
// argument and none can be read as an option. The program is handed off: a failure it
// reports within about two seconds is the call's failure; one still running then has
// started, and is left to run.
#include <functional>
#include <memory>

#include "platform/launcher.hpp"
#include "platform/process_runner.hpp"

namespace pt {

// Asks the session's file manager to show the item at a file:// URI.
using ShowItemsCall = std::function<Status(const std::string& file_uri)>;
Status show_items_over_dbus(const std::string& file_uri);

class DesktopLauncher : public Launcher {
 public:
  explicit DesktopLauncher(std::shared_ptr<ProcessRunner> runner,
                           ShowItemsCall show_items = show_items_over_dbus);
  Status open_url(const std::string& url) override;
  Status compose_mail(const MailDraft& draft) override;
  Status reveal(const std::string& path) override;

 private:
  Status run(const std::string& program, const std::vector<std::string>& args);
  std::shared_ptr<ProcessRunner> runner_;
  ShowItemsCall show_items_;
};

}  // namespace pt
