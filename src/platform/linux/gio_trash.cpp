/*
 * Moves a path to the Trash through GIO's local file system and names the folder and record of the
 * home Trash. Both path methods only build text and never look at the disk.
 */
#include "platform/linux/gio_trash.hpp"

#include <gio/gio.h>

#include <memory>

#include "util/byte_path.hpp"

namespace pt {

Status GioTrash::move_to_trash(const std::string& path) {
  // c_str() ends at the first NUL, so "a\0b" would otherwise trash "a".
  if (path.find('\0') != std::string::npos) return fail("Invalid argument");
  // The local file system directly: no gvfs daemon, no D-Bus.
  std::unique_ptr<GFile, decltype(&g_object_unref)> file(
      g_vfs_get_file_for_path(g_vfs_get_local(), path.c_str()), g_object_unref);
  GError* error = nullptr;
  if (g_file_trash(file.get(), nullptr, &error)) return {};
  std::string text = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  return fail(text);
}

std::string GioTrash::trash_folder() const {
  return path_join(path_join(g_get_user_data_dir(), "Trash"), "files");
}

std::string GioTrash::trash_record_of(const std::string& entry_name) const {
  return path_join(path_join(path_join(g_get_user_data_dir(), "Trash"), "info"),
                   entry_name + ".trashinfo");
}

}  // namespace pt
