#pragma once
// The one list of the operating system's own folders, which no job removes from and
// no home folder may be: the macOS ones (/System, /bin, /sbin, /usr, /etc, /var,
// /private, /Library) and the Linux ones (/proc, /sys, /dev, /boot, /lib, /lib64,
// /run).
#include <span>
#include <string_view>

#include "platform/system_roots.hpp"

namespace pt {

std::span<const std::string_view> system_folders();

// `path` equals or lies in a system folder (component-wise), as written or as the
// system roots place it: a moved root never lets the real folders pass.
bool is_system_folder_path(std::string_view path, const SystemRoots& roots);

}  // namespace pt
