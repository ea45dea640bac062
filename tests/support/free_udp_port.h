#pragma once
// A UDP (or TCP) port on 127.0.0.1 that is free right now (the kernel picks it), for tests and
// load tools that start servers side by side. 0 if none could be had.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

// `type` is SOCK_DGRAM or SOCK_STREAM.
inline int FreeLoopbackPort(int type) {
  int s = ::socket(AF_INET, type, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    socklen_t len = sizeof a;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0) port = ntohs(a.sin_port);
  }
  ::close(s);
  return port;
}

inline int FreeUdpPort() { return FreeLoopbackPort(SOCK_DGRAM); }

}  // namespace testsupport
