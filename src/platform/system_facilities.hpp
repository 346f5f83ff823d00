#pragma once
// The one place that chooses the platform's implementations: the program runner, the
// Trash, the key store, the launcher, the system-information reader and the runner for
// the macOS system programs (sysctl, diskutil, system_profiler, ...). Code elsewhere
// sees only the interfaces; src/platform/linux is built only on Linux and
// src/platform/macos only on macOS. Off macOS the macOS programs never run: Debian has
// programs of the same names that mean something else, so their runner answers "not
// available on this platform". Where macOS has no implementation yet (the runner, the
// Trash, the key store, the launcher), its build answers the same.
#include <memory>

#include "platform/key_store.hpp"
#include "platform/launcher.hpp"
#include "platform/process_runner.hpp"
#include "platform/system_info.hpp"
#include "platform/trash.hpp"

namespace pt {

// Starts programs from absolute paths with an argument list.
std::shared_ptr<ProcessRunner> make_process_runner();
std::shared_ptr<Trash> make_trash();
std::shared_ptr<KeyStore> make_key_store();
// Opens addresses, mail drafts and folders through `runner`.
std::shared_ptr<Launcher> make_launcher(std::shared_ptr<ProcessRunner> runner);
std::shared_ptr<SystemInfo> make_system_info();
// `runner` starts programs from absolute paths; on macOS the system programs are
// looked up on PATH and handed to it.
std::shared_ptr<ProcessRunner> make_system_program_runner(std::shared_ptr<ProcessRunner> runner);

}  // namespace pt
