/*
 * Sizes a socket's kernel buffers, polls descriptors for waiting input and reads a UDP port's drop
 * counter, reporting failure as 0, false or -1 and keeping no state between calls.
 */
#include "engine/net/socket_options.h"

#include <poll.h>
#include <sys/socket.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace engine::net {

namespace {

int Get(int fd, int option) {
  int v = 0;
  socklen_t len = sizeof v;
  if (fd < 0 || getsockopt(fd, SOL_SOCKET, option, &v, &len) != 0) return 0;
  return v;
}

void Set(int fd, int option, int forced, int bytes) {
  if (fd < 0 || bytes <= 0) return;
  setsockopt(fd, SOL_SOCKET, option, &bytes, sizeof bytes);
  // The kernel caps the plain option at the system limit and reports double what it keeps.
  if (Get(fd, option) < bytes) setsockopt(fd, SOL_SOCKET, forced, &bytes, sizeof bytes);
}

}  // namespace

SocketBuffers SetSocketBuffers(int fd, int receiveBytes, int sendBytes) {
  Set(fd, SO_RCVBUF, SO_RCVBUFFORCE, receiveBytes);
  Set(fd, SO_SNDBUF, SO_SNDBUFFORCE, sendBytes);
  return GetSocketBuffers(fd);
}

SocketBuffers GetSocketBuffers(int fd) { return {Get(fd, SO_RCVBUF), Get(fd, SO_SNDBUF)}; }

bool SocketReadable(int fd) {
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

int WaitReadable(std::span<const int> fds, int timeoutMs) {
  std::vector<pollfd> p;
  p.reserve(fds.size());
  for (int fd : fds) p.push_back({fd, POLLIN, 0});
  // poll skips negative descriptors, so such entries can stay in the list without shifting the
  // returned index. A timeout and an error both give -1.
  if (poll(p.data(), p.size(), timeoutMs) <= 0) return -1;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i].fd >= 0 && (p[i].revents & (POLLIN | POLLHUP | POLLERR))) return static_cast<int>(i);
  }
  return -1;
}

int64_t SocketDrops(uint16_t localPort) {
  std::ifstream in("/proc/net/udp");
  if (!in) return -1;
  std::string line;
  std::getline(in, line);  // header
  // Room for a colon, four hex digits and the terminator: port 7777 becomes ":1E61", the tail of
  // the local address field.
  char want[8];
  std::snprintf(want, sizeof want, ":%04X", localPort);
  // Stays -1 until a matching line yields a number, so 0 means a socket was found without drops;
  // several sockets on one port are summed.
  int64_t total = -1;
  while (std::getline(in, line)) {
    // "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt uid timeout inode ref pointer drops"
    std::istringstream fields(line);
    std::string slot, local;
    fields >> slot >> local;
    if (local.size() < 5 || local.compare(local.size() - 5, 5, want) != 0) continue;
    std::vector<std::string> rest;
    for (std::string f; fields >> f;) rest.push_back(f);
    if (rest.empty()) continue;
    int64_t drops = 0;
    // The drop count is the last column, so the ones between need no parsing.
    const std::string& f = rest.back();
    if (std::from_chars(f.data(), f.data() + f.size(), drops).ec != std::errc()) continue;
    total = (total < 0 ? 0 : total) + drops;
  }
  return total;
}

}  // namespace engine::net
