#include "platform/libplist_reader.hpp"

#include <gtest/gtest.h>

#include "support/bomb_files.hpp"
#include "support/bundle_fixture.hpp"
#include "support/child_process.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

using test::binary_plist;
using test::xml_plist;

const std::string kSample = xml_plist(
    "<dict>"
    "<key>Name</key><string>Atlas</string>"
    "<key>Count</key><integer>-3</integer>"
    "<key>On</key><true/>"
    "<key>Ratio</key><real>0.5</real>"
    "<key>Blob</key><data>AAEC</data>"
    "<key>List</key><array><string>a</string><dict><key>k</key><string>v</string></dict></array>"
    "</dict>");

void expect_sample(const std::optional<PlistValue>& value) {
  ASSERT_TRUE(value);
  ASSERT_TRUE(value->is_dict());
  ASSERT_EQ(value->entries.size(), 6u);
  ASSERT_TRUE(value->find("Name") && value->find("Name")->text());
  EXPECT_EQ(*value->find("Name")->text(), "Atlas");
  EXPECT_EQ(value->find("name"), nullptr);  // keys are case-sensitive
  const PlistValue* count = value->find("Count");
  ASSERT_TRUE(count);
  EXPECT_EQ(count->kind, PlistValue::Kind::Integer);
  EXPECT_EQ(count->integer, -3);
  EXPECT_EQ(count->text(), nullptr);  // only strings are texts
  EXPECT_TRUE(value->find("On")->boolean);
  EXPECT_DOUBLE_EQ(value->find("Ratio")->real, 0.5);
  EXPECT_EQ(value->find("Blob")->kind, PlistValue::Kind::Data);
  EXPECT_EQ(value->find("Blob")->bytes, std::string("\x00\x01\x02", 3));
  EXPECT_EQ(value->find("Blob")->text(), nullptr);
  const PlistValue* list = value->find("List");
  ASSERT_EQ(list->kind, PlistValue::Kind::Array);
  ASSERT_EQ(list->items.size(), 2u);
  EXPECT_EQ(*list->items[0].text(), "a");
  EXPECT_EQ(*list->items[1].find("k")->text(), "v");
}

TEST(PlistReader, ReadsTheXmlAndTheBinaryFormAlike) {
  LibplistReader reader;
  expect_sample(reader.parse(kSample));
  expect_sample(reader.parse(binary_plist(kSample)));
}

TEST(PlistReader, RefusesWhatIsNotAPropertyList) {
  LibplistReader reader;
  for (const std::string& bytes : {std::string(), std::string("not a plist"),
                                   std::string("bplist00\x01\x02"), std::string("<plist><dict>")})
    EXPECT_FALSE(reader.parse(bytes)) << bytes;
  auto array = reader.parse(xml_plist("<array><string>x</string></array>"));
  ASSERT_TRUE(array);
  EXPECT_FALSE(array->is_dict());
  EXPECT_EQ(array->find("x"), nullptr);
}

TEST(PlistReader, TreatsFilesAboveTheCapAsUnreadable) {
  test::TempHome home;
  LibplistReader reader;
  // A valid property list padded with a long string value to either side of the cap.
  auto padded = [](std::size_t total) {
    std::string head = xml_plist("<dict><key>Pad</key><string>");
    std::string tail = xml_plist("</string></dict>");
    head = head.substr(0, head.find("</plist>") - 1);
    tail = tail.substr(tail.find("</string>"));
    return head + std::string(total - head.size() - tail.size(), 'x') + tail;
  };
  std::string at_cap = home.write("at-cap.plist", padded(kMaxPlistBytes));
  std::string over_cap = home.write("over-cap.plist", padded(kMaxPlistBytes + 1));
  ASSERT_TRUE(reader.parse(padded(1000)));
  auto read = reader.read_file(at_cap);
  ASSERT_TRUE(read);
  EXPECT_GT(read->find("Pad")->text()->size(), kMaxPlistBytes - 1000);
  EXPECT_FALSE(reader.read_file(over_cap));
  EXPECT_FALSE(reader.read_file(home.path("missing.plist")));
  EXPECT_FALSE(reader.read_file(home.mkdir("folder.plist")));
}

std::string repeated(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// What parse makes of `bytes` in a child whose address space may grow by 256 MiB at
// most: "read", "refused", or none when the child died on the way.
std::optional<std::string> parsed_with_memory_cap(const std::string& bytes) {
  return test::run_with_memory_cap(256u << 20, [&bytes] {
    return std::string(LibplistReader().parse(bytes) ? "read" : "refused");
  });
}

// Lists that build out past the node budget or nest past the depth are refused before
// anything is built. A 317-byte list of shared references stood for millions of nodes
// (870 MiB at 20 levels), and a deep binary nest crashed the parser's recursion.
TEST(PlistReader, ListsThatBuildOutPastTheBudgetAreRefusedBeforeBuilt) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* expected;
  } cases[] = {
      {"binary, 20 levels of two shared references", test::binary_plist_bomb(20), "refused"},
      {"binary, 24 levels of two shared references", test::binary_plist_bomb(24), "refused"},
      {"binary, 12 levels: 8193 nodes", test::binary_plist_bomb(12), "read"},
      {"binary, one array reaching one string past the budget",
       test::binary_plist_wide(kMaxPlistNodes), "refused"},
      {"binary, one array reaching one string up to the budget",
       test::binary_plist_wide(kMaxPlistNodes - 1), "read"},
      {"binary, arrays nested 300000 deep", test::binary_plist_nest(300000), "refused"},
      {"binary, arrays nested 200 deep", test::binary_plist_nest(200), "read"},
      // The <plist> element counts as one: elements = nodes + 1.
      {"XML, more elements than the budget",
       xml_plist("<array>" + repeated("<true/>", kMaxPlistNodes - 1) + "</array>"), "refused"},
      {"XML, elements up to the budget",
       xml_plist("<array><!-- <a><b><c> -->" + repeated("<true/>", kMaxPlistNodes - 2) +
                 "</array>"),
       "read"},
      {"XML, arrays nested 16000 deep",
       xml_plist(repeated("<array>", 16000) + repeated("</array>", 16000)), "refused"},
      {"XML, arrays nested 200 deep",
       xml_plist(repeated("<array>", 200) + repeated("</array>", 200)), "read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parsed_with_memory_cap(c.bytes), c.expected);
  }
}

// Shared references within the budget read as copies, as libplist builds them.
TEST(PlistReader, SharedReferencesWithinTheBudgetReadAsCopies) {
  auto value = LibplistReader().parse(test::binary_plist_bomb(3));
  ASSERT_TRUE(value && value->is_dict());
  const PlistValue* level = value->find("Bomb");
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(level && level->kind == PlistValue::Kind::Array);
    ASSERT_EQ(level->items.size(), 2u);
    level = &level->items[1];
  }
  ASSERT_TRUE(level->text());
  EXPECT_EQ(*level->text(), "x");
}

}  // namespace
}  // namespace pt
