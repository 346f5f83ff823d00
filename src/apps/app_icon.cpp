#include "apps/app_icon.hpp"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "apps/apps_home.hpp"
#include "apps/icon_file.hpp"
#include "lib/log_files.hpp"
#include "platform/program_time_limits.hpp"
#include "util/byte_path.hpp"
#include "util/files.hpp"
#include "util/fs/unique_fd.hpp"
#include "util/ids.hpp"
#include "util/own_folder.hpp"
#include "util/path_parts.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr int kIconSide = 128;
// Far above the largest picture of a real icon (1024 pixels a side).
constexpr std::uint32_t kIconMaxSide = 2048;

std::uint32_t be32(std::string_view bytes, std::size_t at) {
  return (std::uint32_t(std::uint8_t(bytes[at])) << 24) |
         (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) |
         std::uint32_t(std::uint8_t(bytes[at + 3]));
}

struct PngSize {
  std::uint32_t width = 0, height = 0;
};

// The size a PNG declares in the IHDR chunk that must follow its signature, when both
// sides are within kIconMaxSide: its decoder allocates that much before it reads a
// pixel, and a picture of a few hundred bytes can declare 12000 x 12000.
std::optional<PngSize> icon_png_size(std::string_view png) {
  if (png.size() < 24 || !png.starts_with(kPngSignature) || png.substr(12, 4) != "IHDR")
    return std::nullopt;
  PngSize size{be32(png, 16), be32(png, 20)};
  if (size.width == 0 || size.height == 0 || size.width > kIconMaxSide ||
      size.height > kIconMaxSide)
    return std::nullopt;
  return size;
}

std::optional<std::string> scaled_png(std::string_view png) {
  if (!icon_png_size(png)) return std::nullopt;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return std::nullopt;
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(),
                                    nullptr);
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  std::optional<std::string> out;
  if (pixbuf) {
    int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    int sw = w >= h ? kIconSide : std::max(1, w * kIconSide / h);
    int sh = h >= w ? kIconSide : std::max(1, h * kIconSide / w);
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, sw, sh, GDK_INTERP_BILINEAR);
    gchar* buffer = nullptr;
    gsize size = 0;
    if (scaled && gdk_pixbuf_save_to_buffer(scaled, &buffer, &size, "png", nullptr, nullptr))
      out = std::string(buffer, size);
    g_free(buffer);
    if (scaled) g_object_unref(scaled);
  }
  g_object_unref(loader);
  return out;
}

bool private_own_folder(int dir) {
  struct stat st {};
  return ::fstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

std::string temp_base() {
  if (const char* t = std::getenv("TMPDIR"); t && *t) return t;
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec);
  return ec ? std::string("/tmp") : dir.string();
}

// The cached conversion's name: a readable part, then the icon's path and modification
// time (and size), so another bundle with the same identifier or a changed icon never
// gets a picture converted from another file.
std::string cache_file_name(const AppBundleInfo& app, const std::string& icon,
                            const IconFile& file) {
  std::string source = !app.bundleId.empty()      ? app.bundleId
                       : !app.displayName.empty() ? app.displayName
                                                  : lossy_utf8(app.path);
  std::string readable = icon_cache_key(source);
  if (readable.empty()) readable = "app";
  std::string identity = icon + '\0' + std::to_string(file.modified.sec) + '.' +
                         std::to_string(file.modified.nsec) + '\0' +
                         std::to_string(file.bytes.size());
  return readable + "-" + hex16(fnv1a_64(identity)) + "-128.png";
}

// Converts the icon's bytes into `out` in the cache folder: sips (macOS) is handed a copy
// in the cache folder, never the bundle's file, so it reads exactly what was checked;
// elsewhere our own converter reads the bytes. Every file the program itself makes here
// is made through the folder's handle.
bool convert_icon(const UninstallEnv& env, const IconCacheFolder& folder, const std::string& bytes,
                  const std::string& out) {
  if (env.system_programs) {
    std::string copy = "." + uuid_v4() + ".icns";
    if (write_file_atomic_at(folder.dir.get(), copy, bytes)) {
      const std::vector<std::string> args = {"-Z",    "128",
                                             "-s",    "format",
                                             "png",   path_join(folder.path, copy),
                                             "--out", path_join(folder.path, out)};
      auto run = env.system_programs->run("sips", args, program_time_limit("sips", args));
      ::unlinkat(folder.dir.get(), copy.c_str(), 0);
      if (run) return run->exit_code == 0;
    }
  }
  auto png = png_from_icns(bytes);
  return png && write_file_atomic_at(folder.dir.get(), out, *png).has_value();
}

// The 128-pixel PNG of an icon that is not one, converted once into the icon cache.
std::optional<std::string> cached_png(const UninstallEnv& env, const AppBundleInfo& app,
                                      const std::string& icon, const IconFile& file) {
  auto folder = open_icon_cache_folder();
  if (!folder) return std::nullopt;
  const int dir = folder->dir.get();
  std::string name = cache_file_name(app, icon, file);
  if (auto cached = read_capped_file_at(dir, name, kIconMaxBytes)) return cached->bytes;
  // Converted into a file of its own and renamed only when complete, so a failed or
  // overlapping conversion never leaves a partial icon to be served forever.
  std::string temp = "." + name + "-" + uuid_v4() + ".png";
  struct stat out {};
  bool done = convert_icon(env, *folder, file.bytes, temp) &&
              ::fstatat(dir, temp.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 &&
              S_ISREG(out.st_mode) && out.st_size > 0 &&
              ::renameat(dir, temp.c_str(), dir, name.c_str()) == 0;
  if (!done) {
    ::unlinkat(dir, temp.c_str(), 0);
    return std::nullopt;
  }
  auto converted = read_capped_file_at(dir, name, kIconMaxBytes);
  if (!converted) return std::nullopt;
  return converted->bytes;
}

}  // namespace

std::string icon_cache_key(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c = next_code_point(text, pos);
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '.' || c == '_';
    out += keep ? static_cast<char>(c) : '_';
  }
  return out;
}

std::optional<IconCacheFolder> open_icon_cache_folder() {
  const auto home = apps_home_dir();
  const std::string base = home ? path_join(*home, "Library/Caches") : temp_base();
  const std::string path = path_join(base, "pellacor-tarnel/app-icons");
  // Made below the home's cache folder as the path gives it; "pellacor-tarnel" and
  // "app-icons" are the program's own and never followed when a link.
  Result<UniqueFd> own = home ? open_own_folder(path_parent(path)) : open_folder(base);
  if (own && !home) own = open_own_folder_at(own->get(), "pellacor-tarnel");
  Result<UniqueFd> dir = own ? open_own_folder_at(own->get(), "app-icons") : fail(own.error());
  if (!dir) {
    log_backend("error", "apps.icons", "Icon cache folder could not be opened",
                Json{{"error", dir.error()}});
    return std::nullopt;
  }
  // Without a home the folders lie in the shared temporary folder: only this user's
  // own, private ones are used (another user could plant files in a shared one).
  if (!home && !(private_own_folder(own->get()) && private_own_folder(dir->get())))
    return std::nullopt;
  return IconCacheFolder{path, std::move(*dir)};
}

std::optional<std::string> png_from_icns(std::string_view icns) {
  if (icns.size() < 8 || icns.substr(0, 4) != "icns") return std::nullopt;
  std::size_t end = std::min<std::size_t>(icns.size(), be32(icns, 4));
  std::optional<std::string_view> best;
  std::uint32_t best_width = 0;
  for (std::size_t at = 8; at + 8 <= end;) {
    std::uint32_t length = be32(icns, at + 4);
    if (length < 8 || length > end - at) break;
    std::string_view data = icns.substr(at + 8, length - 8);
    if (auto size = icon_png_size(data)) {
      std::uint32_t w = size->width;
      auto distance = [](std::uint32_t x) { return x > 128 ? x - 128 : 128 - x; };
      // Nearest to 128; of two equally near, the larger scales down more cleanly.
      if (!best || distance(w) < distance(best_width) ||
          (distance(w) == distance(best_width) && w > best_width)) {
        best = data;
        best_width = w;
      }
    }
    at += length;
  }
  if (!best) return std::nullopt;
  if (best_width == kIconSide) return std::string(*best);
  return scaled_png(*best);
}

std::optional<std::string> app_icon_data_url(const UninstallEnv& env, const AppBundleInfo& app) {
  if (!app.iconPath) return std::nullopt;
  const std::string& icon = *app.iconPath;
  auto file = read_bundle_icon(app.path, icon);
  if (!file) return std::nullopt;
  auto ext = path_extension(icon);
  std::optional<std::string> png;
  if (ext && ascii_lower(*ext) == "png")
    png = std::move(file->bytes);
  else
    png = cached_png(env, app, icon, *file);
  // The page decodes what it is handed: only a PNG of a bounded size.
  if (!png || !icon_png_size(*png)) return std::nullopt;
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(png->data()), png->size());
  std::string url = "data:image/png;base64," + std::string(encoded ? encoded : "");
  g_free(encoded);
  return url;
}

}  // namespace pt
