// Preferences through the browser server, as the page uses them: keys go to the Secret
// Service and never into prefs.json; invalid records are refused and leave the file.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "lib/prefs.hpp"
#include "support/keyring_session.hpp"
#include "support/temp_home.hpp"
#include "util/files.hpp"

extern char** environ;

namespace pt {
namespace {

constexpr const char* kToken = "prefs-test-token-0123456789abcdef";

// One pellacor-tarnel-serve process with HOME at a fixture; ended by its pid.
class ServeChild {
 public:
  ServeChild(const std::string& home, const std::vector<std::string>& extra_env) {
    const char* bin = std::getenv("PELLACOR_SERVE_BIN");
    if (!bin) throw std::runtime_error("PELLACOR_SERVE_BIN is not set");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      bool replaced = false;
      for (const auto& x : extra_env)
        replaced = replaced || entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
      if (!replaced && !entry.starts_with("HOME=") && !entry.starts_with("PELLACOR_SERVE_TOKEN="))
        env.push_back(entry);
    }
    env.push_back("HOME=" + home);
    env.push_back(std::string("PELLACOR_SERVE_TOKEN=") + kToken);
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = bin;
    char* argv[] = {program.data(), const_cast<char*>("--port"), const_cast<char*>("0"), nullptr};

    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      ::execve(argv[0], argv, envp.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string line;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    // Further output (log echoes) goes nowhere; the pipe stays open so writes succeed.
    out_fd_ = fds[0];
    auto colon = line.rfind(':');
    auto slash = line.find('/', colon);
    if (colon == std::string::npos || slash == std::string::npos)
      throw std::runtime_error("unexpected first line: " + line);
    port_ = std::stoi(line.substr(colon + 1, slash - colon - 1));
  }
  ~ServeChild() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (out_fd_ >= 0) ::close(out_fd_);
  }

  // The raw body of POST /api/invoke/<command>, answered as {"ok":..,"value"|"error":..}.
  Json invoke_text(const std::string& command, const std::string& body) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    auto res =
        client.Post(("/api/invoke/" + command).c_str(),
                    {{"Authorization", std::string("Bearer ") + kToken}}, body, "application/json");
    if (!res || res->status != 200) return Json{{"ok", false}, {"error", "<no answer>"}};
    return *parse_json_text(res->body);
  }
  Json invoke(const std::string& command, const Json& args) {
    return invoke_text(command, to_compact(args));
  }

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  int port_ = 0;
};

const char* kPrefsFile = "Library/Application Support/com.varlo.pellacor/prefs.json";

Json prefs_with(const std::function<void(Json&)>& edit) {
  Json j = prefs_to_json(default_prefs());
  edit(j);
  return j;
}

TEST(ServePrefsTest, InvalidRecordsAreRefusedAndPrefsJsonIsKept) {
  test::TempHome home;
  // No Secret Service answers here: key reads stay blank, and nothing real is asked.
  ServeChild serve(home.home(), {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/pellacor-bus"});
  Json saved = serve.invoke("set_prefs", {{"prefs", prefs_with([](Json& j) {
                                             j["keepHistoryDays"] = 12;
                                             j["excludedPaths"] = {"~/Keep"};
                                           })}});
  ASSERT_EQ(saved["ok"], true) << saved;
  std::string before = *read_file(home.path(kPrefsFile));

  std::string duplicate = to_compact(Json{{"prefs", prefs_to_json(default_prefs())}});
  duplicate.insert(duplicate.find("\"keepHistoryDays\""), "\"keepHistoryDays\":31,");
  struct Case {
    std::string body;
    std::string error;
  } cases[] = {
      {to_compact(Json{{"prefs", prefs_with([](Json& j) { j["keepHistoryDays"] = 70000; })}}),
       "invalid args `prefs` for command `set_prefs`: invalid value: integer `70000`, expected "
       "u16"},
      {duplicate,
       "invalid args `prefs` for command `set_prefs`: duplicate field `keepHistoryDays`"},
      {to_compact(Json{{"prefs", prefs_with([](Json& j) {
                          j["aiProviders"] = Json::array({Json::array({"a", "b", "c", "d"})});
                        })}}),
       "invalid args `prefs` for command `set_prefs`: invalid length 4, expected struct "
       "AiProviderConfig with 5 elements"},
      {to_compact(Json{{"prefs", prefs_with([](Json& j) {
                          j["aiProviders"] = Json::array({"a", "b", "c", "d"});
                        })}}),
       "invalid args `prefs` for command `set_prefs`: invalid type: string \"a\", expected struct "
       "AiProviderConfig"},
      {to_compact(Json{{"prefs", prefs_with([](Json& j) {
                          j["aiProviders"][1]["apiKey"] = "sk-no-service";
                        })}}),
       "Keychain 写入失败: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Json answer = serve.invoke_text("set_prefs", c.body);
    ASSERT_EQ(answer["ok"], false);
    std::string error = answer["error"];
    EXPECT_TRUE(error.starts_with(c.error)) << error;
    EXPECT_EQ(*read_file(home.path(kPrefsFile)), before);
  }
  Json got = serve.invoke("get_prefs", Json::object());
  EXPECT_EQ(got["value"]["keepHistoryDays"], 12);
  EXPECT_EQ(got["value"]["excludedPaths"], Json::array({"~/Keep"}));
}

TEST(KeyringTest, ServeStoresTheKeyInTheSecretServiceNotInPrefsJson) {
  PELLACOR_REQUIRE_KEYRING();
  test::TempHome home;
  ServeChild serve(home.home(), {});
  Json saved = serve.invoke("set_prefs", {{"prefs", prefs_with([](Json& j) {
                                             j["aiProviders"][1]["apiKey"] = "  sk-test  ";
                                             j["aiProviders"][1]["model"] = "gpt-4o-mini";
                                           })}});
  ASSERT_EQ(saved["ok"], true) << saved;
  EXPECT_EQ(saved["value"]["aiProviders"][1]["apiKey"], "");

  std::string file = *read_file(home.path(kPrefsFile));
  EXPECT_EQ(file.find("sk-test"), std::string::npos);
  Json stored = *parse_json_text(file);
  EXPECT_EQ(stored["aiProviders"][1]["apiKey"], "");
  EXPECT_EQ(stored["aiProviders"][0]["apiKey"], "ollama");
  EXPECT_EQ(test::secret_tool_lookup("com.varlo.pellacor.ai.openai"), "  sk-test  ");

  Json got = serve.invoke("get_prefs", Json::object());
  ASSERT_EQ(got["ok"], true);
  EXPECT_EQ(got["value"]["aiProviders"][1]["apiKey"], "sk-test");
  EXPECT_EQ(got["value"]["aiProviders"][1]["model"], "gpt-4o-mini");
  EXPECT_EQ(got["value"]["aiProviders"][2]["apiKey"], "");
}

}  // namespace
}  // namespace pt
