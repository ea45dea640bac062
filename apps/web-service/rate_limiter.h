#pragma once
// RateLimiter: a token bucket per client address (ratePerSecond tokens a second, up to burst).
// Thread-safe. The table forgets addresses idle for a minute, and holds at most maxAddresses (an
// address beyond that is refused until the table has room), so a flood of addresses cannot grow it.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace websvc {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimiter(double ratePerSecond, double burst, size_t maxAddresses = 100000)
      : rate_(ratePerSecond), burst_(burst), maxAddresses_(maxAddresses) {}
  // True when a request from `address` may go ahead now (always, with a rate of 0).
  bool Allow(const std::string& address, Clock::time_point now = Clock::now());
  size_t tracked() const;

 private:
  struct Bucket {
    double tokens;
    Clock::time_point last;
  };
  void Sweep(Clock::time_point now);
  double rate_, burst_;
  size_t maxAddresses_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  Clock::time_point lastSweep_{};
};

}  // namespace websvc
