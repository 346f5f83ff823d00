// The stand-ins a system without its own Trash, key store or launcher is built with
// (the macOS build for now): each refuses with the platform text and touches nothing.
#include "platform/unavailable_facilities.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_home.hpp"

namespace pt {
namespace {

TEST(UnavailableFacilities, EveryCallAnswersNotAvailableHere) {
  test::TempHome home;
  const std::string file = home.write("kept.txt", "x");

  UnavailableTrash trash;
  auto moved = trash.move_to_trash(TrashSource{-1, "kept.txt", {}, file});
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().kind, RemovalError::Kind::Failed);
  EXPECT_EQ(moved.error().text, kNotAvailableHere);
  EXPECT_EQ(trash.trash_folder(), "");
  auto folders = trash.open_trash_folders();
  ASSERT_FALSE(folders);
  EXPECT_EQ(folders.error(), kNotAvailableHere);

  UnavailableKeyStore keys;
  auto read = keys.read("service", "account");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), kNotAvailableHere);
  auto written = keys.write("service", "account", "secret");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), kNotAvailableHere);

  UnavailableLauncher launcher;
  const Status answers[] = {launcher.open_url("https://example.com"),
                            launcher.compose_mail(MailDraft{"a@b.c", "s", "b", file}),
                            launcher.reveal(file)};
  for (const auto& answer : answers) {
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), kNotAvailableHere);
  }
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace pt
