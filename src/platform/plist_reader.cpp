#include "platform/plist_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pt {

const PlistValue* PlistValue::find(std::string_view key) const {
  if (kind != Kind::Dict) return nullptr;
  for (const auto& [name, value] : entries)
    if (name == key) return &value;
  return nullptr;
}

namespace {

// Reads at most `cap` + 1 bytes, so a file that grows while it is read is still caught.
std::optional<std::string> read_capped(const std::string& path, std::uint64_t cap) {
  if (path.find('\0') != std::string::npos) return std::nullopt;
  // O_NONBLOCK: a FIFO in place of a property list must not hold the thread.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > cap) {
    ::close(fd);
    return std::nullopt;
  }
  std::string data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
    if (data.size() > cap) {
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return data;
}

}  // namespace

std::optional<PlistValue> PlistReader::read_file(const std::string& path) const {
  auto data = read_capped(path, kMaxPlistBytes);
  if (!data) return std::nullopt;
  return parse(*data);
}

}  // namespace pt
