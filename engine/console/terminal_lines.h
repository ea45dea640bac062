#pragma once
// TerminalLines: the lines an operator types on the program's standard input. A thread of its own
// blocks on the input and only queues text; the frame loop takes the lines (Take) and runs them on
// the main thread. At end of input (stdin closed, or /dev/null when started without a terminal) or
// on a read error (a server in a shell's background) the thread ends: nothing spins. A line longer than kMaxCommandBytes is queued
// cut one byte over the limit (the parser refuses it) and the rest of it is skipped.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::console {

class TerminalLines {
 public:
  explicit TerminalLines(int fd);  // starts watching `fd` (STDIN_FILENO)
  ~TerminalLines();                // wakes the thread and waits for it
  TerminalLines(const TerminalLines&) = delete;
  TerminalLines& operator=(const TerminalLines&) = delete;

  std::vector<std::string> Take();
  bool Open() const { return open_; }

  static constexpr size_t kMaxQueued = 64;  // lines beyond this wait in the pipe, unread

 private:
  void Run();
  int fd_;
  int wake_[2] = {-1, -1};
  std::atomic<bool> open_{true};
  std::mutex mutex_;
  std::vector<std::string> queued_;
  std::thread thread_;
};

}  // namespace engine::console
