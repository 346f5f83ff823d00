/*
 * Checks the helpers that turn app names and bundle identifiers into search terms and yes/no
 * verdicts. A single table holds the cases: a row names a helper, an input and the expected text.
 * run() calls the helper and flattens its list, verdict or optional to a string, so one comparison
 * serves rows of different result types.
 */
#include "apps/app_names.hpp"

#include <gtest/gtest.h>

#include "apps/bundle_reader.hpp"
#include "apps/vendor_product_folders.hpp"

namespace pt {
namespace {

// Joins with bars inside brackets, so an empty list reads "[]" and a blank inside an item stays
// visible in a failure message.
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : "|") + item;
  return "[" + out + "]";
}

enum class Fn {
  Variants,
  UsableId,
  VendorToken,
  Split,
  Component,
  Tokens,
  TokenMatch,
  Generic,
  Clean
};

// An absent optional becomes "none", which no split result can equal because those contain a
// slash.
std::string run(Fn fn, const std::string& input) {
  auto yes_no = [](bool b) { return std::string(b ? "yes" : "no"); };
  switch (fn) {
    case Fn::Variants:
      return joined(app_name_variants(input));
    case Fn::UsableId:
      return yes_no(is_usable_bundle_id(input));
    case Fn::VendorToken:
      return yes_no(is_vendor_token(input));
    case Fn::Split: {
      auto parts = split_vendor_product(input);
      return parts ? parts->vendor + "/" + parts->product : "none";
    }
    case Fn::Component:
      return yes_no(is_single_path_component(input));
    // The product is fixed to "Kit", the source of the "kit" token in the expected row; the other
    // four come from the input, trimmed, lowercased and without ".app".
    case Fn::Tokens:
      return joined(app_name_tokens(input, "Kit"));
    case Fn::TokenMatch:  // tokens of "Photo Kit" with the product "PhotoKit"
      return yes_no(matches_app_name_token(input, app_name_tokens("Photo Kit", "PhotoKit")));
    case Fn::Generic:
      return yes_no(is_generic_app_name(input));
    case Fn::Clean:
      return clean_plist_text(input).value_or("none");
  }
  // Reached only for a value outside the enumerators; a new one needs its own case above.
  return "";
}

// A failure prints the helper as its position in Fn, counted from 0, so 3 means Split.
TEST(AppNames, TableOfCases) {
  // The input is a std::string because one row holds a zero byte, at which a plain C string would
  // end.
  struct Case {
    Fn fn;
    std::string input;
    std::string expected;
  } cases[] = {
      {Fn::Variants, "Foo Bar.app", "[Foo Bar|Foo-Bar|FooBar|Foo_Bar]"},
      {Fn::Variants, "Foo", "[Foo]"},
      {Fn::Variants, "  ", "[]"},
      {Fn::Variants, "", "[]"},
      {Fn::Variants, "\u3000Zed.app.app ", "[Zed]"},
      {Fn::Variants, "Foo .app", "[Foo|Foo |Foo-|Foo_]"},
      {Fn::Variants, "a\tb", "[a\tb]"},  // only the space makes variants
      {Fn::UsableId, "com.foo.app", "yes"},
      {Fn::UsableId, "abc", "no"},
      {Fn::UsableId, "a.b", "no"},
      {Fn::UsableId, "com.foo bar", "no"},
      {Fn::UsableId, "com/foo.app", "no"},
      {Fn::UsableId, "x-y_z.9", "yes"},
      {Fn::VendorToken, "abc", "yes"},
      {Fn::VendorToken, "ab", "no"},
      {Fn::VendorToken, "-ab", "no"},
      {Fn::VendorToken, "a_b-c", "yes"},
      {Fn::Split, "com.ab.tool", "none"},
      {Fn::Split, "a.b", "none"},
      {Fn::Split, "com.Example.Tool", "Example/Tool"},
      {Fn::Split, "acme.PhotoKit", "acme/PhotoKit"},
      {Fn::Split, "com.acme.-kit", "none"},
      {Fn::Component, "Foo", "yes"},
      {Fn::Component, "", "no"},
      {Fn::Component, ".", "no"},
      {Fn::Component, "..", "no"},
      {Fn::Component, "a/b", "no"},
      {Fn::Component, std::string("a\0b", 3), "no"},
      {Fn::Component, "...", "yes"},
      {Fn::Tokens, " Photo Kit.app", "[kit|photo kit|photo-kit|photo_kit|photokit]"},
      {Fn::TokenMatch, "photokit-helper", "yes"},
      {Fn::TokenMatch, "photo kit", "yes"},
      {Fn::TokenMatch, "photokit.data", "yes"},
      {Fn::TokenMatch, "photokitx", "no"},
      {Fn::TokenMatch, "other", "no"},
      {Fn::Generic, "Music", "yes"},
      {Fn::Generic, "Mail", "no"},
      {Fn::Generic, " music", "no"},
      {Fn::Generic, "REMINDERS", "yes"},
      {Fn::Clean, " My|App.app \n", "My-App"},
      {Fn::Clean, "Foo.app.app", "Foo"},
      {Fn::Clean, "Foo .app", "Foo "},
      {Fn::Clean, "Foo.APP", "Foo.APP"},
      {Fn::Clean, "a\x01\tb",
       "a\x01"
       "b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run(c.fn, c.input), c.expected) << static_cast<int>(c.fn) << " '" << c.input << "'";
}

}  // namespace
}  // namespace pt
