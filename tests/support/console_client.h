#pragma once
// ConsoleClient: a test's operator on a server's control socket (docs/console.md): connects to
// the Unix socket, sends one command per line and reads each reply up to its empty line.
//
//   ConsoleClient c;
//   ASSERT_TRUE(c.Connect(dataDir / "console.sock", 20));   // waits for the server to make it
//   std::string reply = c.Ask("players");                    // "ok: 2 player(s)\n  1  Red ...\n"
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace testsupport {

class ConsoleClient {
 public:
  ConsoleClient() = default;
  ~ConsoleClient() { Close(); }
  ConsoleClient(const ConsoleClient&) = delete;
  ConsoleClient& operator=(const ConsoleClient&) = delete;

  // One attempt to connect; errno tells why it failed.
  bool TryConnect(const std::filesystem::path& path) {
    Close();
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof a.sun_path) return false;
    std::memcpy(a.sun_path, path.c_str(), path.native().size());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return true;
    int saved = errno;
    Close();
    errno = saved;
    return false;
  }

  // Retries until the server has made its socket, for up to `seconds`.
  bool Connect(const std::filesystem::path& path, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (TryConnect(path)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Sends `line` and returns the reply without its closing empty line ("" on a timeout or a
  // closed socket).
  std::string Ask(const std::string& line, double seconds = 20) {
    if (fd_ < 0) return {};
    std::string out = line + "\n";
    if (::send(fd_, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) return {};
    return ReadReply(seconds);
  }

  std::string ReadReply(double seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
      size_t pos = buffer_.find("\n\n");
      if (pos != std::string::npos) {
        std::string reply = buffer_.substr(0, pos + 1);
        buffer_.erase(0, pos + 2);
        return reply;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return {};
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return {};
      buffer_.append(buf, static_cast<size_t>(n));
    }
  }

  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
  }

 private:
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace testsupport
