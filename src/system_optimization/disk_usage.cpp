/*
 * Turns the block counts of the root volume into total, used and free bytes and then into JSON,
 * keeping the system call apart from the arithmetic so that disk_usage_from works on any given
 * figures.
 */
#include "system_optimization/disk_usage.hpp"

#include <sys/statvfs.h>

namespace pt {

StorageSegment make_storage_segment(const std::string& id, const std::string& label,
                                    std::uint64_t size, const std::string& color) {
  return StorageSegment{id, label, size, color};
}

DiskUsage disk_usage_from(const std::optional<VolumeSpace>& volume) {
  DiskUsage usage;
  if (volume) {
    usage.total = volume->total;
    usage.free = volume->available;
  }
  // The values are unsigned: a total of 100 with 120 free would wrap to a huge number without this
  // test.
  usage.used = usage.free > usage.total ? 0 : usage.total - usage.free;
  usage.breakdown = {make_storage_segment("other", "已使用", usage.used, "#aab2bd"),
                     make_storage_segment("free", "可用空间", usage.free, "#d7dde5")};
  return usage;
}

std::optional<VolumeSpace> read_root_volume_space() {
  struct statvfs st {};
  if (::statvfs("/", &st) != 0) return std::nullopt;
  // Block counts are in units of f_frsize; f_bsize stands in when that is reported as 0. Since
  // f_bavail leaves out blocks reserved for the superuser, those end up in the used figure.
  std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  return VolumeSpace{static_cast<std::uint64_t>(st.f_blocks) * unit,
                     static_cast<std::uint64_t>(st.f_bavail) * unit};
}

DiskUsage read_disk_usage() {
  return disk_usage_from(read_root_volume_space());
}

Json disk_usage_to_json(const DiskUsage& usage) {
  Json out = Json::object();
  out["total"] = usage.total;
  out["used"] = usage.used;
  out["free"] = usage.free;
  Json segments = Json::array();
  for (const auto& s : usage.breakdown) {
    Json j = Json::object();
    j["id"] = s.id;
    j["label"] = s.label;
    j["size"] = s.size;
    j["color"] = s.color;
    segments.push_back(std::move(j));
  }
  out["breakdown"] = std::move(segments);
  return out;
}

}  // namespace pt
