/*
 * Checks functions that turn the printed text of a maintenance program into a yes/no answer, a
 * verdict, a number or a list; no program is started here. The larger tests walk a table of
 * literal outputs and stream the input into the assertion, so a failing row names itself. Empty
 * text and near misses sit beside the plain cases, because these answers decide whether a
 * maintenance action goes ahead.
 */
#include "system_optimization/program_output_checks.hpp"

#include <gtest/gtest.h>

namespace pt {
namespace {

// The two predicates part on one text: "Indexing and searching disabled." is off for
// spotlight_index_off but not for spotlight_indexing_disabled. Empty output counts as neither.
TEST(ProgramOutputChecksTest, SpotlightStatus) {
  struct Case {
    const char* text;
    bool indexing_disabled;  // the DNS action's test
    bool index_off;          // the Spotlight action's test
  } cases[] = {
      {"/:\n\tIndexing enabled.", false, false},
      {"/:\n\tIndexing disabled.", true, true},
      {"/:\n\tIndexing and searching disabled.", false, true},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spotlight_indexing_disabled(c.text), c.indexing_disabled) << c.text;
    EXPECT_EQ(spotlight_index_off(c.text), c.index_off) << c.text;
  }
}

TEST(ProgramOutputChecksTest, BluetoothAndPower) {
  const char* keyboard =
      "Bluetooth:\n  Connected:\n    Magic Keyboard:\n      Minor Type: Keyboard\n"
      "      Connected: Yes\n";
  const char* headphones_off =
      "Devices:\n  AirPods:\n    Minor Type: Headphones\n    Connected: No\n";
  // Tested on the whole text: a mouse that is not connected next to a connected headset
  // still counts.
  const char* mixed = "Mouse:\n  Connected: No\nHeadset:\n  Connected: Yes\n";
  EXPECT_TRUE(bluetooth_input_device_connected(keyboard));
  EXPECT_FALSE(bluetooth_input_device_connected(headphones_off));
  EXPECT_TRUE(bluetooth_input_device_connected(mixed));
  // Letter case matters: both words are present here, yet in lower case they do not count.
  EXPECT_FALSE(bluetooth_input_device_connected("connected: yes keyboard"));

  const char* audio =
      "Audio:\n  Devices:\n    AirPods Pro:\n      Default Output Device: Yes\n"
      "      Transport: Bluetooth\n";
  EXPECT_TRUE(bluetooth_audio_output_in_use(audio));
  // Being the default output is not enough; the transport has to be Bluetooth too.
  EXPECT_FALSE(bluetooth_audio_output_in_use(
      "MacBook Pro Speakers:\n  Default Output Device: Yes\n  Transport: Built-in\n"));

  // Both outputs name InternalBattery, so only the power source in the first line can decide.
  EXPECT_TRUE(on_ac_power("Now drawing from 'AC Power'\n -InternalBattery-0 100%; charged;"));
  EXPECT_FALSE(on_ac_power("Now drawing from 'Battery Power'\n -InternalBattery-0 80%;"));
}

TEST(ProgramOutputChecksTest, MemoryPressureAndDiskVerify) {
  EXPECT_FALSE(
      memory_pressure_high("The system has 17179869184 (4194304 pages with a page size of "
                           "4096).\nSystem-wide memory free percentage: 62%"));
  EXPECT_TRUE(memory_pressure_high("System memory pressure level: WARNING"));
  EXPECT_TRUE(memory_pressure_high("level: Critical"));

  // The OK phrase wins even when an error follows it. Without it, a word such as error, corrupt or
  // invalid means issues, and text with neither is merely Complete.
  struct Case {
    const char* text;
    DiskVerifyVerdict verdict;
  } cases[] = {
      {"Started file system verification on disk3s5\nThe volume Macintosh HD appears to be OK",
       DiskVerifyVerdict::VerifiedOk},
      {"The volume appears to be OK\nerror: something", DiskVerifyVerdict::VerifiedOk},
      {"Invalid node structure", DiskVerifyVerdict::IssuesDetected},
      {"File system check exit code is 8. ERROR", DiskVerifyVerdict::IssuesDetected},
      {"The volume is CORRUPT", DiskVerifyVerdict::IssuesDetected},
      {"Finished file system verification", DiskVerifyVerdict::Complete},
      {"", DiskVerifyVerdict::Complete},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_disk_verify(c.text), c.verdict) << c.text;
}

TEST(ProgramOutputChecksTest, SmallValues) {
  EXPECT_TRUE(defaults_flag_enabled("1"));
  // Only the exact text "1" is on; "1 " fails, so output must be trimmed before it gets here.
  for (const char* off : {"", "0", "true", "1 ", "11"}) EXPECT_FALSE(defaults_flag_enabled(off));

  EXPECT_EQ(numeric_user_id("501"), "501");
  // "5O1" holds a letter O. Nothing but digits may pass, since the id becomes a diskutil argument.
  for (const char* bad : {"", "-1", "501 ", "5O1", "uid=501(alice)"})
    EXPECT_EQ(numeric_user_id(bad), std::nullopt) << bad;
}

TEST(ProgramOutputChecksTest, FragmentationOfADatabase) {
  // The first number is the page count, the second the free pages. In the last row all pages are
  // free; 64-bit products free * 100 and pages * 5 would wrap to 2^64-100 and 2^64-5 and wrongly
  // compare as under 5 %.
  struct Case {
    const char* text;
    bool barely;
  } cases[] = {
      {"1000\n49", true},     // 4.9 % free: not worth it
      {"1000\n50", false},    // 5 %: compacted
      {"1000\nx\n49", true},  // a line that is no number is dropped
      {"0\n0", false},        // no pages: the test passes
      {"1000", false},        // fewer than two numbers
      {"", false},           {"18446744073709551615\n18446744073709551615", false},
  };
  for (const auto& c : cases) EXPECT_EQ(barely_fragmented(c.text), c.barely) << c.text;
  EXPECT_EQ(unsigned_lines(" 12 \n+3\n-4\n\n5"), (std::vector<std::uint64_t>{12, 3, 5}));
}

TEST(ProgramOutputChecksTest, LoginItems) {
  // A name with an apostrophe is dropped along with the blank one: names later stand between
  // single quotes in an mdfind query.
  EXPECT_EQ(login_item_names("Foo Helper, Bar's App, , Zed"),
            (std::vector<std::string>{"Foo Helper", "Zed"}));
  EXPECT_TRUE(login_item_names("").empty());
  EXPECT_EQ(login_item_app_names("Foo Helper"),
            (std::vector<std::string>{"Foo Helper.app", "FooHelper.app", "Foo.app"}));
  // Suffixes are stripped repeatedly: Client goes first, then Helper.
  EXPECT_EQ(login_item_app_names("FooHelperClient")[2], "Foo.app");
  EXPECT_EQ(login_item_app_names("Sync Service Service")[2], "Sync.app");
  // Only spaces are removed: a tab stays.
  EXPECT_EQ(login_item_app_names("A\tB C")[1], "A\tBC.app");
}

}  // namespace
}  // namespace pt
