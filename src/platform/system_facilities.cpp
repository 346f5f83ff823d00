/*
 * Binds the platform interfaces to concrete classes at compile time: __APPLE__ picks one set of
 * factory bodies, any other system the Linux set, behind the same signatures. Each call builds a
 * new object and returns shared ownership of it, with nothing cached here. The launcher and
 * system-program factories take a process runner, so a caller makes that one first.
 */
#include "platform/system_facilities.hpp"

#include "platform/host_system_info.hpp"

#ifdef __APPLE__
#include "platform/path_lookup_runner.hpp"
#include "platform/unavailable_facilities.hpp"
#include "platform/unavailable_process_runner.hpp"
#else
#include "platform/linux/desktop_launcher.hpp"
#include "platform/linux/freedesktop_trash.hpp"
#include "platform/linux/posix_process_runner.hpp"
#include "platform/linux/secret_service_key_store.hpp"
#include "platform/unavailable_process_runner.hpp"
#endif

namespace pt {

// Each system defines the reader in its own folder.
std::shared_ptr<SystemInfo> make_system_info() {
  return std::make_shared<HostSystemInfo>();
}

#ifdef __APPLE__
std::shared_ptr<ProcessRunner> make_process_runner() {
  return std::make_shared<UnavailableProcessRunner>();
}

std::shared_ptr<Trash> make_trash() {
  return std::make_shared<UnavailableTrash>();
}

std::shared_ptr<KeyStore> make_key_store() {
  return std::make_shared<UnavailableKeyStore>();
}

std::shared_ptr<Launcher> make_launcher(std::shared_ptr<ProcessRunner>) {
  return std::make_shared<UnavailableLauncher>();
}

std::shared_ptr<ProcessRunner> make_system_program_runner(std::shared_ptr<ProcessRunner> runner) {
  return std::make_shared<PathLookupRunner>(std::move(runner));
}
#else
std::shared_ptr<ProcessRunner> make_process_runner() {
  return std::make_shared<PosixProcessRunner>();
}

std::shared_ptr<Trash> make_trash() {
  return std::make_shared<FreedesktopTrash>();
}

std::shared_ptr<KeyStore> make_key_store() {
  return std::make_shared<SecretServiceKeyStore>();
}

std::shared_ptr<Launcher> make_launcher(std::shared_ptr<ProcessRunner> runner) {
  return std::make_shared<DesktopLauncher>(std::move(runner));
}

// The given runner is ignored: even a working one passed in here leaves every run answered with an
// error.
std::shared_ptr<ProcessRunner> make_system_program_runner(std::shared_ptr<ProcessRunner>) {
  return std::make_shared<UnavailableProcessRunner>();
}
#endif

}  // namespace pt
