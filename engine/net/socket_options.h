#pragma once
// Options of a server's UDP socket that the transport leaves at their defaults, for a server that
// takes bursts of many small datagrams (the lobby's master server with hundreds of menus asking
// at once): kernel buffer sizes, and whether a datagram is waiting.
//
// Contract:
// - SetSocketBuffers asks for `receiveBytes` and `sendBytes` (0 leaves one as it is). Beyond the
//   system's limit (net.core.rmem_max / wmem_max) the forcing variant is tried, which needs
//   privileges; the result reports what the kernel granted (Linux reports twice the size asked,
//   its bookkeeping included). Never fails hard: a socket that cannot be changed keeps its sizes.
// - SocketReadable is a poll of zero timeout. WaitReadable waits up to timeoutMs for a datagram
//   on any of the sockets (and returns at once when one is there).
// - SocketDrops is the kernel's count of datagrams dropped for this socket because its receive
//   buffer was full (Linux, from /proc/net/udp), or -1 when it cannot be read.
#include <cstdint>
#include <span>

namespace engine::net {

struct SocketBuffers {
  int receiveBytes = 0;
  int sendBytes = 0;
};

SocketBuffers SetSocketBuffers(int fd, int receiveBytes, int sendBytes);
SocketBuffers GetSocketBuffers(int fd);
bool SocketReadable(int fd);
// Index of the first readable descriptor, or -1 when the time ran out.
int WaitReadable(std::span<const int> fds, int timeoutMs);
int64_t SocketDrops(uint16_t localPort);

}  // namespace engine::net
