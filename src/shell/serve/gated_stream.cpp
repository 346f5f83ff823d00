/*
 * Gives blocking reads and writes over a non-blocking socket by waiting in poll whenever the
 * socket is not ready. Reads use up the bytes handed over at construction before they touch the
 * socket, so the request arrives in its original order. The read deadline is a fixed point in
 * time, so slow reads eat into what later ones have left, while the write time-out starts anew
 * with each wait. The descriptor is borrowed and never closed here.
 */
#include "shell/serve/gated_stream.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pt {
namespace {

// For a family other than IPv4 and IPv6, `ip` becomes empty and `port` keeps the caller's value.
void ip_and_port(const sockaddr_storage& addr, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    port = ntohs(in6->sin6_port);
  }
  ip = text;
}

}  // namespace

GatedStream::GatedStream(int fd, std::string received,
                         std::chrono::steady_clock::time_point read_deadline,
                         std::chrono::milliseconds write_timeout)
    : fd_(fd),
      received_(std::move(received)),
      read_deadline_(read_deadline),
      write_timeout_(write_timeout) {}

short GatedStream::wait_for(short events, int timeout_ms) const {
  pollfd p{fd_, events, 0};
  for (;;) {
    int n = ::poll(&p, 1, std::max(timeout_ms, 0));
    if (n > 0) return p.revents;
    // A signal restarts the wait; a time-out and any other poll error both come back as 0.
    if (n == 0 || errno != EINTR) return 0;
  }
}

bool GatedStream::is_readable() const {
  if (offset_ < received_.size()) return true;
  // Rounding up keeps a remainder of 0.4 ms as a 1 ms wait instead of ending early. A hang-up or
  // error also counts as readable, so that recv can report it.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(read_deadline_ -
                                                           std::chrono::steady_clock::now());
  return left.count() > 0 && wait_for(POLLIN, static_cast<int>(left.count())) != 0;
}

bool GatedStream::is_writable() const {
  // POLLRDHUP has to be asked for, while POLLHUP and POLLERR are reported regardless. A socket
  // whose client has left can still show POLLOUT, so that bit alone proves nothing.
  short revents = wait_for(POLLOUT | POLLRDHUP, static_cast<int>(write_timeout_.count()));
  return (revents & POLLOUT) && !(revents & (POLLRDHUP | POLLHUP | POLLERR));
}

ssize_t GatedStream::read(char* ptr, size_t size) {
  // With 10 bytes held and `size` 4, three calls return 4, 4 and 2; a call never mixes held bytes
  // with socket bytes.
  if (offset_ < received_.size()) {
    std::size_t n = std::min(size, received_.size() - offset_);
    std::memcpy(ptr, received_.data() + offset_, n);
    offset_ += n;
    if (offset_ == received_.size()) {
      // The body it held is no longer needed: give the memory back at once.
      std::string().swap(received_);
      offset_ = 0;
    }
    return static_cast<ssize_t>(n);
  }
  for (;;) {
    if (!is_readable()) return -1;  // the body deadline has passed
    ssize_t n = ::recv(fd_, ptr, size, 0);
    // Zero means the client closed its sending side, and is passed on as the end of the data.
    if (n >= 0) return n;
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
  }
}

ssize_t GatedStream::write(const char* ptr, size_t size) {
  for (;;) {
    // May take fewer than `size` bytes; the count tells the caller where to go on. MSG_NOSIGNAL
    // turns a broken connection into an error instead of SIGPIPE.
    ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    if (!(wait_for(POLLOUT, static_cast<int>(write_timeout_.count())) & POLLOUT)) return -1;
  }
}

void GatedStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    ip_and_port(addr, ip, port);
}

void GatedStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    ip_and_port(addr, ip, port);
}

}  // namespace pt
