#pragma once
// Whether a D-Bus session bus is known to this process. Without one, GLib would try to
// autolaunch a bus daemon of its own (a stray process), so callers fail instead.
namespace pt {

bool session_bus_known();

inline constexpr const char* kNoSessionBus = "no D-Bus session bus is available";

}  // namespace pt
