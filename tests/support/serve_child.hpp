#pragma once
// One pellacor-tarnel-serve process (PELLACOR_SERVE_BIN) with HOME at a fixture and a
// fixed token; ended by its pid when the object goes.
#include <sys/types.h>
#include <string>
#include <vector>

#include "util/json.hpp"

namespace pt::test {

class ServeChild {
 public:
  // `extra_env` entries ("NAME=value") replace or add to the test's environment.
  ServeChild(const std::string& home, const std::vector<std::string>& extra_env);
  ~ServeChild();
  ServeChild(const ServeChild&) = delete;
  ServeChild& operator=(const ServeChild&) = delete;

  // POST /api/invoke/<command> with a raw body; the {"ok":..} answer.
  Json invoke_text(const std::string& command, const std::string& body);
  Json invoke(const std::string& command, const Json& args = Json::object());

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  int port_ = 0;
};

}  // namespace pt::test
