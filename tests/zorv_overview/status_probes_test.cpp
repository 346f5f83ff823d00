/*
 * Turns the output of command-line tools into text, numbers or JSON and checks what counts as no
 * value. A scripted runner answers by exact argument list, so the tests depend on neither the host
 * nor its tools, and a command without a scripted reply stands for one that gives no result. The
 * later tests feed literal text straight to the field readers. Across the probes, failed commands,
 * absent keys and malformed values come back as an empty optional, not as zero or an empty string.
 */
#include "zorv_overview/status_probes.hpp"

#include <gtest/gtest.h>

#include "support/scripted_process_runner.hpp"
#include "system_optimization/program_runs.hpp"
#include "util/unsigned_text.hpp"

namespace pt {
namespace {

using test::cannot_start;
using test::exits;

TEST(StatusProbes, ProgramOutputNeedsExitZeroAndKeepsTheText) {
  test::OnlyScriptedRunner runner;
  runner.reply_to({"tool", "fails"}, exits(1, "text\n"))
      .reply_to({"tool", "ok"}, exits(0, "  text \xff\n"));
  // A non-zero exit discards the output here even though text was printed, while run_capture
  // returns that same text with its line end trimmed.
  EXPECT_FALSE(run_program_output(runner, "tool", {"fails"}));
  EXPECT_EQ(run_capture(runner, "tool", {"fails"}), "text");  // the actions' reading keeps it
  EXPECT_FALSE(run_program_output(runner, "missing", {}));
  // Surrounding whitespace survives, but the byte 0xFF can never occur in UTF-8, so it is replaced
  // by U+FFFD, whose encoding is EF BF BD.
  EXPECT_EQ(run_program_output(runner, "tool", {"ok"}), "  text \xEF\xBF\xBD\n");
}

TEST(StatusProbes, SysctlAndPlatform) {
  test::OnlyScriptedRunner runner;
  runner.reply_to({"sysctl", "-n", "a"}, exits(0, " +12\n"))
      .reply_to({"sysctl", "-n", "b"}, exits(0, "-1\n"))
      .reply_to({"sysctl", "-n", "c"}, exits(0, "\n"))
      .reply_to({"sysctl", "-n", "d"}, exits(0, "18446744073709551616\n"))
      .reply_to({"sysctl", "-n", "e"}, exits(0, "Apple M2\n"));
  // Leading whitespace, a plus sign and the trailing newline are all accepted around the digits.
  EXPECT_EQ(sysctl_number(runner, "a"), 12u);
  EXPECT_FALSE(sysctl_number(runner, "b"));
  EXPECT_FALSE(sysctl_number(runner, "c"));
  // The reply is 2^64, one more than a 64-bit unsigned value can hold; it must give no value, not
  // wrap round to 0.
  EXPECT_FALSE(sysctl_number(runner, "d"));
  EXPECT_FALSE(sysctl_number(runner, "missing"));
  EXPECT_EQ(sysctl_text(runner, "e"), "Apple M2");
  // With no sw_vers reply yet, the version falls back to "unknown". Adding the reply to the same
  // runner changes the next answer, so the result must not be cached between calls.
  EXPECT_EQ(read_platform_text(runner), "darwin unknown");
  runner.reply_to({"sw_vers", "-productVersion"}, exits(0, "14.5\n"));
  EXPECT_EQ(read_platform_text(runner), "darwin 14.5");
  // At least one digit is required, and nothing but digits may follow it up to the end.
  for (const char* bad : {"", "+", "-", "1 2", "4x"})
    EXPECT_FALSE(parse_unsigned_decimal(bad)) << bad;
}

TEST(StatusProbes, JsonFieldsAsTextAndNumbers) {
  SortedJson v = SortedJson::parse(
      R"({"t":true,"f":false,"i":12,"n":-3,"x":1.5,"w":2.0,"s":"87%","m":"1536 MB","v":"1.2.3",)"
      R"("a":[],"o":{},"z":null,"e":"none"})");
  // Booleans become Yes or No, and numbers keep their JSON form, so 2.0 does not shrink to "2".
  // Containers, null and absent keys have no display text.
  struct Text {
    const char* key;
    std::optional<std::string> text;
  } texts[] = {{"t", "Yes"},
               {"f", "No"},
               {"i", "12"},
               {"n", "-3"},
               {"x", "1.5"},
               {"w", "2.0"},
               {"s", "87%"},
               {"a", std::nullopt},
               {"o", std::nullopt},
               {"z", std::nullopt},
               {"missing", std::nullopt}};
  for (const auto& t : texts) EXPECT_EQ(json_field_display_text(v, t.key), t.text) << t.key;
  // A value that is not an object has no fields; the lookup must return empty, not throw.
  EXPECT_FALSE(json_field_display_text(SortedJson::array(), "t"));

  // Text may carry a unit after its number, so "87%" gives 87 and "1536 MB" gives 1536. "1.2.3" is
  // refused, not cut to 1.2, and true does not count as 1.
  struct Number {
    const char* key;
    std::optional<double> number;
  } numbers[] = {{"i", 12},           {"x", 1.5},          {"s", 87},
                 {"m", 1536},         {"v", std::nullopt}, {"e", std::nullopt},
                 {"t", std::nullopt}, {"a", std::nullopt}};
  for (const auto& n : numbers) EXPECT_EQ(json_field_number(v, n.key), n.number) << n.key;
}

TEST(StatusProbes, SystemProfilerJsonOnlyWhenItParses) {
  test::OnlyScriptedRunner runner;
  runner.reply_to({"system_profiler", "-json", "Good"}, exits(0, R"({"b":1,"a":2})"))
      .reply_to({"system_profiler", "-json", "Bad"}, exits(0, "{oops"));
  auto good = system_profiler_json(runner, {"-json", "Good"});
  // An assertion, not an expectation, because the next check dereferences the optional.
  ASSERT_TRUE(good);
  EXPECT_EQ(good->begin().key(), "a");  // keys in byte order
  // The command exits with zero here, so it is the parse failure alone that empties the result.
  EXPECT_FALSE(system_profiler_json(runner, {"-json", "Bad"}));
  EXPECT_FALSE(system_profiler_json(runner, {"-json", "Missing"}));
}

TEST(StatusProbes, ColonFieldsAndScutilFlags) {
  std::string text =
      "<dictionary> {\n  HTTPProxy : a:b:c \n  HTTPEnable : 1\n  SOCKSEnable : 0\n"
      "  HTTPEnable : 0\n}\n";
  // The split is at the first colon only, so a value containing colons stays whole, and the spaces
  // around key and value are dropped.
  EXPECT_EQ(colon_field_value(text, "HTTPProxy"), "a:b:c");
  EXPECT_FALSE(colon_field_value(text, "HTTPSProxy"));
  EXPECT_TRUE(scutil_flag_enabled(text, "HTTPEnable"));  // the first line wins
  EXPECT_FALSE(scutil_flag_enabled(text, "SOCKSEnable"));
  EXPECT_FALSE(scutil_flag_enabled("", "HTTPEnable"));
}

TEST(StatusProbes, IoregNumbers) {
  // VoltageX stands before Voltage so that a prefix match would wrongly give 1. Name holds its
  // number inside a quoted string.
  std::string plain =
      "+-o AppleSmartBattery  <class AppleSmartBattery>\n    {\n"
      "      \"VoltageX\" = 1\n      \"Voltage\" = 12000\n      \"Name\" = \"12.5 volts\"\n"
      "      \"Empty\" = \"\"\n      \"Empty\" = 7\n"
      "      \"PowerTelemetryData\" = {\"SystemPowerIn\"=5230,\"BatteryPower\" = 3}\n    }\n";
  EXPECT_EQ(ioreg_number(plain, "Voltage"), 12000);
  EXPECT_EQ(ioreg_number(plain, "Name"), 12.5);
  EXPECT_EQ(ioreg_number(plain, "Empty"), 7);  // a line without a number is skipped
  EXPECT_FALSE(ioreg_number(plain, "Missing"));
  EXPECT_EQ(ioreg_nested_number(plain, "PowerTelemetryData", "SystemPowerIn"), 5230);
  // Nested keys match only when the equals sign directly follows the closing quote.
  // "SystemPowerIn"=5230 is found, but "BatteryPower" = 3 is not, although the outer key is
  // written with spaces.
  EXPECT_FALSE(ioreg_nested_number(plain, "PowerTelemetryData", "BatteryPower"));
  EXPECT_FALSE(ioreg_nested_number(plain, "Missing", "SystemPowerIn"));
  EXPECT_EQ(ioreg_nested_number("\"AdapterDetails\" = {\"Watts\"=96}", "AdapterDetails", "Watts"),
            96);
  EXPECT_FALSE(
      ioreg_nested_number("\"AdapterDetails\" = {\"Watts\" = 96}", "AdapterDetails", "Watts"));
}

}  // namespace
}  // namespace pt
