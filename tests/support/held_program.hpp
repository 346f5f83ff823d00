#pragma once
// A stand-in for a program that stays open once handed something (a file manager, a
// mail client): a shell script that writes its pid beside itself, then waits on a FIFO
// until the test releases it. The destructor releases it too, so a failing test leaves
// nothing waiting. The test never signals it: released, it ends by itself.
#include <sys/types.h>

#include <chrono>
#include <string>

namespace pt::test {

class HeldProgram {
 public:
  // Writes the executable script at `path`, with `path`.hold (the FIFO) beside it; its
  // pid goes to `path`.pid each time it runs.
  explicit HeldProgram(std::string path);
  ~HeldProgram() { release(); }
  HeldProgram(const HeldProgram&) = delete;
  HeldProgram& operator=(const HeldProgram&) = delete;

  // The pid of the run that started last, waiting up to five seconds for it; 0 when
  // none started.
  pid_t pid() const;
  // The process exists and has not ended (a zombie has ended).
  static bool running(pid_t pid);
  // The process is gone, ended and reaped by its parent, within `limit`.
  static bool gone_within(pid_t pid, std::chrono::milliseconds limit);
  // Lets every run waiting on the FIFO end.
  void release() const;

 private:
  std::string path_;
};

}  // namespace pt::test
