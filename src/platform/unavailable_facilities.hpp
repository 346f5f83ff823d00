#pragma once
// Stand-ins for facilities a system does not have yet: each answers "not available on
// this platform" and touches nothing. The macOS build uses them until its Trash, key
// store and launcher are written (src/platform/system_facilities.cpp chooses).
#include "platform/key_store.hpp"
#include "platform/launcher.hpp"
#include "platform/process_runner.hpp"
#include "platform/trash.hpp"

namespace pt {

class UnavailableTrash final : public Trash {
 public:
  std::expected<void, RemovalError> move_to_trash(const TrashSource&) override {
    return std::unexpected(RemovalError{RemovalError::Kind::Failed, kNotAvailableHere});
  }
  // No Trash folder: nothing is measured, planned or emptied there.
  std::string trash_folder() const override { return {}; }
  Result<TrashFolders> open_trash_folders() const override { return fail(kNotAvailableHere); }
};

class UnavailableKeyStore final : public KeyStore {
 public:
  Result<std::optional<std::string>> read(const std::string&, const std::string&) override {
    return fail(kNotAvailableHere);
  }
  Status write(const std::string&, const std::string&, const std::string&) override {
    return fail(kNotAvailableHere);
  }
};

class UnavailableLauncher final : public Launcher {
 public:
  Status open_url(const std::string&) override { return fail(kNotAvailableHere); }
  Status compose_mail(const MailDraft&) override { return fail(kNotAvailableHere); }
  Status reveal(const std::string&) override { return fail(kNotAvailableHere); }
};

}  // namespace pt
