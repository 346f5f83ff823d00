#include "platform/linux/secret_service_key_store.hpp"

#include <gtest/gtest.h>

#include "support/keyring_session.hpp"

namespace pt {
namespace {

// Needs the Secret Service of tests/run-with-keyring.sh (registered as its own ctest).
TEST(KeyringTest, StoresReplacesAndFindsKeysUntrimmed) {
  PELLACOR_REQUIRE_KEYRING();
  SecretServiceKeyStore store;
  const std::string service = "com.varlo.pellacor.ai.keyring-test";
  auto missing = store.read(service, "pellacor");
  ASSERT_TRUE(missing) << missing.error();
  EXPECT_FALSE(*missing);

  ASSERT_TRUE(store.write(service, "pellacor", "  sk-one  "));
  EXPECT_EQ(*store.read(service, "pellacor"), "  sk-one  ");
  ASSERT_TRUE(store.write(service, "pellacor", "sk-two"));
  EXPECT_EQ(*store.read(service, "pellacor"), "sk-two");
  EXPECT_FALSE(*store.read(service, "someone-else"));

  // The item is the generic one a user's own tools find by its two attributes.
  EXPECT_EQ(test::secret_tool_lookup(service), "sk-two");
}

TEST(SecretServiceKeyStoreTest, WithNoBusKnownNothingIsAutolaunched) {
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", "/nonexistent/pellacor-runtime", 1);
  SecretServiceKeyStore store;
  EXPECT_EQ(store.write("com.varlo.pellacor.ai.openai", "pellacor", "sk").error(),
            "Secret Service unavailable: no D-Bus session bus is available");
  EXPECT_FALSE(store.read("com.varlo.pellacor.ai.openai", "pellacor"));
}

TEST(SecretServiceKeyStoreTest, WithoutASessionBusReadsAndWritesFail) {
  // A bus address that answers nothing: no Secret Service can be reached.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pellacor-bus", 1);
  SecretServiceKeyStore store;
  auto read = store.read("com.varlo.pellacor.ai.openai", "pellacor");
  EXPECT_FALSE(read);
  auto written = store.write("com.varlo.pellacor.ai.openai", "pellacor", "sk");
  ASSERT_FALSE(written);
  EXPECT_FALSE(written.error().empty());
}

}  // namespace
}  // namespace pt
