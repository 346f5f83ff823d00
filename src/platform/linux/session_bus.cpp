/*
 * Trusts a non-empty bus address without checking it; otherwise an entry named "bus" must exist in
 * the runtime folder, and an empty variable counts as unset.
 */
#include "platform/linux/session_bus.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace pt {

bool session_bus_known() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st {};
  return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0;
}

}  // namespace pt
