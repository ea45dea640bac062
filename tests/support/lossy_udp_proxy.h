#pragma once
// LossyUdpProxy: a bad network between UDP peers on 127.0.0.1, for tests and soak runs. Clients
// send to Port(); each client gets its own socket towards the server, so the server still sees
// one address and port per client. Every datagram, in both directions, is dropped with the
// given probability or else delivered after the given delay (plus up to `jitterMs`), from a
// seeded generator so that a run can be repeated. It runs on its own thread and stops when it is
// destroyed.
//
//   LossyUdpProxy proxy(serverPort, {0.2, 200, 0, 7});
//   client --connect 127.0.0.1:proxy.Port()
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <queue>
#include <random>
#include <thread>
#include <vector>

namespace testsupport {

struct BadNetwork {
  double loss = 0;       // 0..1, each direction
  double delayMs = 0;    // each direction
  double jitterMs = 0;   // extra delay, uniform in 0..jitterMs
  uint32_t seed = 1;
};

class LossyUdpProxy {
 public:
  LossyUdpProxy(int serverPort, BadNetwork net) : net_(net), rng_(net.seed) {
    server_.sin_family = AF_INET;
    server_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server_.sin_port = htons(static_cast<uint16_t>(serverPort));
    front_ = Bind(0);
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (front_ >= 0 && ::getsockname(front_, reinterpret_cast<sockaddr*>(&a), &len) == 0) port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~LossyUdpProxy() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (front_ >= 0) ::close(front_);
    for (auto& [key, c] : clients_) ::close(c.back);
  }
  LossyUdpProxy(const LossyUdpProxy&) = delete;
  LossyUdpProxy& operator=(const LossyUdpProxy&) = delete;

  int Port() const { return port_; }
  uint64_t Forwarded() const { return forwarded_; }
  uint64_t Dropped() const { return dropped_; }

 private:
  struct Client {
    sockaddr_in addr{};
    int back = -1;  // our socket towards the server for this client
  };
  struct Pending {
    std::chrono::steady_clock::time_point due;
    int socket;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
    bool operator>(const Pending& o) const { return due > o.due; }
  };

  static int Bind(int port) {
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(s);
      return -1;
    }
    return s;
  }

  static uint64_t Key(const sockaddr_in& a) { return (uint64_t(a.sin_addr.s_addr) << 16) | a.sin_port; }

  void Schedule(int socket, const sockaddr_in& to, const uint8_t* data, size_t n) {
    std::uniform_real_distribution<double> u(0, 1);
    if (u(rng_) < net_.loss) {
      ++dropped_;
      return;
    }
    double ms = net_.delayMs + (net_.jitterMs > 0 ? u(rng_) * net_.jitterMs : 0);
    auto due = std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<int64_t>(ms * 1000));
    queue_.push(Pending{due, socket, to, std::vector<uint8_t>(data, data + n)});
  }

  void Run() {
    std::vector<uint8_t> buf(65536);
    while (!stop_) {
      std::vector<pollfd> fds{{front_, POLLIN, 0}};
      std::vector<Client*> owners{nullptr};
      for (auto& [key, c] : clients_) {
        fds.push_back({c.back, POLLIN, 0});
        owners.push_back(&c);
      }
      int wait = 2;
      ::poll(fds.data(), fds.size(), wait);
      for (size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = ::recvfrom(fds[i].fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0) continue;
        if (i == 0) {  // client -> server
          Client& c = clients_[Key(from)];
          if (c.back < 0) {
            c.addr = from;
            c.back = Bind(0);
          }
          if (c.back >= 0) Schedule(c.back, server_, buf.data(), static_cast<size_t>(n));
        } else {  // server -> client
          Schedule(front_, owners[i]->addr, buf.data(), static_cast<size_t>(n));
        }
      }
      auto now = std::chrono::steady_clock::now();
      while (!queue_.empty() && queue_.top().due <= now) {
        const Pending& p = queue_.top();
        ::sendto(p.socket, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
        ++forwarded_;
        queue_.pop();
      }
    }
  }

  BadNetwork net_;
  std::mt19937 rng_;
  sockaddr_in server_{};
  int front_ = -1;
  int port_ = 0;
  std::map<uint64_t, Client> clients_;  // touched by the proxy thread only
  std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> queue_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> forwarded_{0}, dropped_{0};
  std::thread thread_;
};

}  // namespace testsupport
