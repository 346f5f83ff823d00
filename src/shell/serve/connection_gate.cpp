/*
 * Accepts connections on one epoll thread and gives each a worker thread only once its request
 * head, and a small body, has arrived, so slow clients hold no thread. A socket starts in
 * waiting_, then moves either to ready_ and on to a worker, or after a refusal to draining_, where
 * leftover input is discarded before the close. After each batch of events, expired sockets are
 * dealt with and free worker slots are filled. The maps and the queue belong to the loop thread
 * alone; workers share just the slot count and the wake descriptor.
 */
#include "shell/serve/connection_gate.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <unordered_map>

#include "util/text.hpp"

namespace pt {
namespace {

using Clock = std::chrono::steady_clock;

// Past this many refused sockets, refuse() closes at once instead of draining.
constexpr std::size_t kMaxDraining = 256;

std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The length and "Connection: close" tell the client where the answer ends and that no further
// request will be read.
std::string refusal(int status, std::string_view reason, std::string_view text) {
  return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
         "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) +
         "\r\nConnection: close\r\n\r\n" + std::string(text);
}

// Shared with the worker threads, which may outlive a gate that stopped.
struct WorkerSlots {
  std::atomic<std::size_t> active{0};
  // An eventfd: a finishing worker writes to it so the loop notices the free slot.
  int wake_fd = -1;
};

// A connection whose request is still arriving, with all bytes read so far; they go along to the
// worker, which cannot read them from the socket again.
struct Waiting {
  std::string received;
  Clock::time_point deadline;
  std::uint64_t order = 0;
  std::size_t head_end = 0;  // 0 while the head is incomplete
  std::size_t needed = 0;    // bytes to hold before the hand-over, once the head is known
};

// Each accepted socket has one owner at a time: waiting_, draining_, ready_ or a worker. The owner
// closes it, so a move must remove it from the old place first.
class Gate {
 public:
  Gate(int listen_fd, const ServeLimits& limits, ConnectionWorker worker)
      : listen_fd_(listen_fd), limits_(limits), worker_(std::move(worker)) {}

  // Returns only on failure, with the system's error text; otherwise it loops for good.
  std::string run() {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) return os_error_text(errno);
    slots_->wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (slots_->wake_fd < 0) return os_error_text(errno);
    if (!watch(listen_fd_) || !watch(slots_->wake_fd)) return os_error_text(errno);
    epoll_event events[64];
    for (;;) {
      int n = ::epoll_wait(epoll_, events, 64, next_timeout_ms());
      if (n < 0 && errno != EINTR) return os_error_text(errno);
      for (int i = 0; i < n; ++i) {
        int fd = events[i].data.fd;
        if (fd == listen_fd_) {
          accept_all();
        } else if (fd == slots_->wake_fd) {
          std::uint64_t count = 0;
          (void)::read(fd, &count, sizeof count);
        } else if (waiting_.count(fd)) {
          // Ownership is looked up per event because an earlier event of the batch may have closed
          // this socket. Should its number already be reused, the non-blocking read merely finds
          // nothing.
          read_waiting(fd);
        } else if (draining_.count(fd)) {
          drain(fd);
        }
      }
      expire();
      dispatch_ready();
    }
  }

 private:
  // Level-triggered: a socket with unread input is reported again, so a handler may return early
  // without losing data.
  bool watch(int fd) {
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.fd = fd;
    return ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) == 0;
  }

  // Sleeps until the nearest deadline, at most one second. Only the oldest waiting entry is
  // checked, since deadlines there follow accept order; draining_ is unordered and scanned in
  // full.
  int next_timeout_ms() const {
    auto now = Clock::now();
    auto next = now + std::chrono::seconds(1);
    if (!by_age_.empty()) next = std::min(next, waiting_.at(by_age_.begin()->second).deadline);
    for (const auto& [fd, until] : draining_) next = std::min(next, until);
    // Rounded up: with 0.4 ms left, rounding down would give 0 and make the loop spin until the
    // deadline.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 1000));
  }

  void accept_all() {
    for (;;) {
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EMFILE || errno == ENFILE) {
          // Out of descriptors: the longest waiting connection makes room.
          if (drop_oldest()) continue;
          if (!draining_.empty()) {
            close_draining(draining_.begin()->first);
            continue;
          }
          // Nothing is left to close here, and the pending connection keeps the listening socket
          // readable, so without a pause the loop would spin.
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return;
      }
      // Makes room before adding, so a flood of silent clients pushes out the oldest one instead
      // of growing the map.
      if (waiting_.size() >= limits_.max_waiting_connections) drop_oldest();
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      if (!watch(fd)) {
        ::close(fd);
        continue;
      }
      Waiting w;
      w.deadline = Clock::now() + limits_.head_deadline;
      w.order = next_order_++;
      // by_age_ and waiting_ must hold the same sockets; whatever removes one entry removes the
      // other.
      by_age_[w.order] = fd;
      waiting_.emplace(fd, std::move(w));
    }
  }

  void read_waiting(int fd) {
    Waiting& w = waiting_.at(fd);
    char buf[16384];
    for (;;) {
      // Before the head is complete, one byte beyond the limit may be read, which is how an
      // oversized head shows. Afterwards only the missing body bytes are asked for.
      std::size_t want = w.head_end ? w.needed - w.received.size()
                                    : limits_.max_head_bytes + 1 - w.received.size();
      if (want == 0) break;
      ssize_t n = ::recv(fd, buf, std::min(want, sizeof buf), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n <= 0) {
        close_waiting(fd);  // the client left, or the socket failed
        return;
      }
      std::size_t before = w.received.size();
      w.received.append(buf, static_cast<std::size_t>(n));
      // After a refusal the entry behind w is gone, so it must not be touched again; the same
      // holds after hand_over and close_waiting.
      if (!w.head_end && !find_head_end(fd, w, before)) return;
      if (w.head_end && w.received.size() >= w.needed) {
        // Every worker busy for long: the queue for them is bounded too.
        if (ready_.size() >= limits_.max_waiting_connections)
          refuse(fd, refusal(503, "Service Unavailable", "server busy"));
        else
          hand_over(fd);
        return;
      }
    }
  }

  // Looks for the end of the head in the new bytes; answers false when the connection
  // was refused.
  bool find_head_end(int fd, Waiting& w, std::size_t before) {
    // Steps back three bytes in case the blank line was split between reads: with 100 bytes held
    // and only the last byte new, the search from 97 still finds it.
    std::size_t from = before >= 3 ? before - 3 : 0;
    std::size_t end = w.received.find("\r\n\r\n", from);
    if (end == std::string::npos) {
      if (w.received.size() > limits_.max_head_bytes) {
        refuse(fd, refusal(431, "Request Header Fields Too Large", "request head too large"));
        return false;
      }
      return true;
    }
    w.head_end = end + 4;
    HeadFacts facts = read_head_facts(std::string_view(w.received).substr(0, w.head_end));
    if (!facts.valid) {
      refuse(fd, refusal(400, "Bad Request", "bad request"));
      return false;
    }
    if (facts.content_length > limits_.max_body_bytes) {
      refuse(fd, refusal(413, "Payload Too Large", "payload too large"));
      return false;
    }
    // No command's body comes without a length; read without one, it could grow unbounded.
    if (facts.chunked || (facts.method_has_body && !facts.has_length)) {
      refuse(fd, refusal(411, "Length Required", "length required"));
      return false;
    }
    // An awaited or larger body is read by the worker, within the body deadline.
    bool gather = !facts.expects_continue && facts.content_length <= limits_.gathered_body_bytes;
    // A 200-byte head with a 50-byte body needs 250 bytes. Without gathering, the need equals what
    // is already held, so read_waiting hands over at once.
    w.needed = gather ? w.head_end + facts.content_length : w.received.size();
    return true;
  }

  // The socket must be in waiting_. It leaves epoll so the loop no longer reacts to input that the
  // worker reads.
  void hand_over(int fd) {
    auto node = waiting_.extract(fd);
    by_age_.erase(node.mapped().order);
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    // The body deadline starts now, so time spent queued in ready_ counts against it.
    ready_.push_back(ReadyConnection{fd, std::move(node.mapped().received),
                                     Clock::now() + limits_.body_deadline});
  }

  void dispatch_ready() {
    // Only this thread raises the count, so the limit cannot be passed between the check and the
    // increment.
    while (!ready_.empty() && slots_->active.load() < limits_.max_workers) {
      ReadyConnection c = std::move(ready_.front());
      ready_.pop_front();
      int fd = c.fd;
      slots_->active.fetch_add(1);
      try {
        // The thread holds its own reference to the slots, so they stay alive even after the gate
        // is gone.
        std::thread([worker = worker_, slots = slots_, c = std::move(c)]() mutable {
          int fd = c.fd;
          worker(std::move(c));
          ::shutdown(fd, SHUT_RDWR);
          ::close(fd);
          // Lowered before the wake-up is written; the other way round, the loop could wake, still
          // see every slot taken and go back to sleep.
          slots->active.fetch_sub(1);
          std::uint64_t one = 1;
          (void)!::write(slots->wake_fd, &one, sizeof one);
        }).detach();
      } catch (...) {
        // No thread could be started, so the slot is given back and the connection dropped.
        slots_->active.fetch_sub(1);
        ::close(fd);
      }
    }
  }

  // Answers from here, then reads and discards what the client still sends for a
  // while, so it gets to read the answer instead of a reset.
  void refuse(int fd, const std::string& answer) {
    (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    auto node = waiting_.extract(fd);
    by_age_.erase(node.mapped().order);
    if (draining_.size() >= kMaxDraining) {
      ::close(fd);
      return;
    }
    draining_[fd] = Clock::now() + limits_.drain_time;
  }

  // Closes as soon as the client has finished sending or the socket fails; otherwise expire()
  // closes it when drain_time is over.
  void drain(int fd) {
    char buf[65536];
    for (;;) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n > 0) continue;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      close_draining(fd);
      return;
    }
  }

  void expire() {
    auto now = Clock::now();
    // Deadlines follow the accept order, so the oldest expire first.
    while (!by_age_.empty()) {
      // refuse() takes this entry out of by_age_, which is what moves the loop on.
      int fd = by_age_.begin()->second;
      if (waiting_.at(fd).deadline > now) break;
      refuse(fd, refusal(408, "Request Timeout", "request timeout"));
    }
    for (auto it = draining_.begin(); it != draining_.end();) {
      if (it->second <= now) {
        ::close(it->first);
        it = draining_.erase(it);
      } else {
        ++it;
      }
    }
  }

  bool drop_oldest() {
    if (by_age_.empty()) return false;
    close_waiting(by_age_.begin()->second);
    return true;
  }

  void close_waiting(int fd) {
    auto it = waiting_.find(fd);
    if (it == waiting_.end()) return;
    by_age_.erase(it->second.order);
    waiting_.erase(it);
    ::close(fd);
  }

  void close_draining(int fd) {
    draining_.erase(fd);
    ::close(fd);
  }

  int listen_fd_;
  ServeLimits limits_;
  ConnectionWorker worker_;
  int epoll_ = -1;
  std::shared_ptr<WorkerSlots> slots_ = std::make_shared<WorkerSlots>();
  std::unordered_map<int, Waiting> waiting_;
  std::map<std::uint64_t, int> by_age_;  // accept order -> waiting socket
  std::unordered_map<int, Clock::time_point> draining_;
  std::deque<ReadyConnection> ready_;
  std::uint64_t next_order_ = 0;
};

}  // namespace

// Reads just the header facts needed to judge the body; the request line gives only the method.
// Header names match in any letter case.
HeadFacts read_head_facts(std::string_view head) {
  HeadFacts facts;
  std::string_view method = head.substr(0, head.find(' '));
  facts.method_has_body = method == "POST" || method == "PUT" || method == "PATCH";
  std::size_t pos = head.find("\r\n");
  // Each pass starts after a line break. The blank last line has no colon and is skipped, and its
  // own break ends the loop.
  while (pos != std::string_view::npos && pos + 2 < head.size()) {
    std::size_t start = pos + 2;
    pos = head.find("\r\n", start);
    std::string_view line =
        head.substr(start, pos == std::string_view::npos ? head.npos : pos - start);
    auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name = ascii_lower(trim_spaces(line.substr(0, colon)));
    std::string_view value = trim_spaces(line.substr(colon + 1));
    if (name == "transfer-encoding") {
      facts.chunked = true;
    } else if (name == "expect") {
      facts.expects_continue = true;
    } else if (name == "content-length") {
      // Only plain digits pass, at most 18 of them, so the conversion below cannot overflow 64
      // bits; "+5" and "5, 5" are invalid.
      if (value.empty() || value.size() > 18 ||
          !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        facts.valid = false;
        continue;
      }
      std::size_t length = std::stoull(std::string(value));
      // A repeated length is tolerated if it agrees; two different ones leave the end of the body
      // in doubt.
      if (facts.has_length && length != facts.content_length) facts.valid = false;
      facts.content_length = length;
      facts.has_length = true;
    }
  }
  return facts;
}

std::string run_connection_gate(int listen_fd, const ServeLimits& limits, ConnectionWorker worker) {
  Gate gate(listen_fd, limits, std::move(worker));
  return gate.run();
}

}  // namespace pt
