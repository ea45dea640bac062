#include "engine/console/terminal_lines.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "engine/console/command_table.h"

namespace engine::console {

TerminalLines::TerminalLines(int fd) : fd_(fd) {
  // A server put in the background of a shell would be stopped by SIGTTIN at its first read of
  // the terminal; ignored, the read fails instead and the console goes on with its socket only.
  if (isatty(fd)) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTIN, &ignore, nullptr);
  }
  if (pipe2(wake_, O_CLOEXEC) != 0) {
    open_ = false;
    return;
  }
  thread_ = std::thread([this] { Run(); });
}

TerminalLines::~TerminalLines() {
  if (wake_[1] >= 0) {
    char c = 1;
    [[maybe_unused]] ssize_t n = write(wake_[1], &c, 1);
  }
  if (thread_.joinable()) thread_.join();
  for (int f : wake_) {
    if (f >= 0) close(f);
  }
}

std::vector<std::string> TerminalLines::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  out.swap(queued_);
  return out;
}

void TerminalLines::Run() {
  std::string line;
  bool skipping = false;  // inside the tail of an over-long line
  char buf[1024];
  while (true) {
    {
      // Full queue: stop reading until the frame loop has taken some (the input waits in its pipe).
      std::unique_lock<std::mutex> lock(mutex_);
      if (queued_.size() >= kMaxQueued) {
        lock.unlock();
        pollfd w{wake_[0], POLLIN, 0};
        if (poll(&w, 1, 100) > 0) break;
        continue;
      }
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int r = poll(fds, 2, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents) break;
    if (fds[0].revents & POLLNVAL) break;
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    std::lock_guard<std::mutex> lock(mutex_);
    for (ssize_t i = 0; i < n; ++i) {
      char c = buf[i];
      if (c == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!skipping || !line.empty()) queued_.push_back(line);
        line.clear();
        skipping = false;
      } else if (!skipping) {
        line += c;
        if (line.size() > kMaxCommandBytes) {
          queued_.push_back(line);
          line.clear();
          skipping = true;
        }
      }
    }
  }
  open_ = false;
}

}  // namespace engine::console
