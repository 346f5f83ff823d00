#pragma once
// The stream cpp-httplib reads a request from and writes its answer to: first the
// bytes the connection gate already received, then the socket, every read bounded by
// one deadline for the whole body and every write by the write time-out.
#include <httplib.h>

#include <chrono>
#include <string>

namespace pt {

class GatedStream : public httplib::Stream {
 public:
  GatedStream(int fd, std::string received, std::chrono::steady_clock::time_point read_deadline,
              std::chrono::milliseconds write_timeout);

  bool is_readable() const override;
  // False once the client has gone (so an event stream ends) or stays unable to take
  // bytes for the write time-out.
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

 private:
  // Waits for `events` until `timeout_ms` has passed; answers the poll revents or 0.
  short wait_for(short events, int timeout_ms) const;

  int fd_;
  std::string received_;
  std::size_t offset_ = 0;
  std::chrono::steady_clock::time_point read_deadline_;
  std::chrono::milliseconds write_timeout_;
};

}  // namespace pt
