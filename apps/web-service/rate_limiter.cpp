/*
 * Refills a bucket lazily, from the time since its last request, so no timer is needed.
 */
#include "apps/web-service/rate_limiter.h"

#include <algorithm>

namespace websvc {

bool RateLimiter::Allow(const std::string& address, Clock::time_point now) {
  if (rate_ <= 0) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  if (now - lastSweep_ > std::chrono::seconds(10)) Sweep(now);
  auto it = buckets_.find(address);
  if (it == buckets_.end()) {
    if (buckets_.size() >= maxAddresses_) return false;
    it = buckets_.emplace(address, Bucket{burst_, now}).first;
  }
  Bucket& b = it->second;
  double elapsed = std::chrono::duration<double>(now - b.last).count();
  // With rate 2 and burst 5, one token left and 3 seconds gone, 7 is capped to 5 and 4 remain
  // after this request.
  b.tokens = std::min(burst_, b.tokens + elapsed * rate_);
  b.last = now;
  // A refusal keeps the fraction of a token, so frequent retries still add up.
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

// Call with mutex_ held, as Allow does.
void RateLimiter::Sweep(Clock::time_point now) {
  lastSweep_ = now;
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    if (now - it->second.last > std::chrono::seconds(60)) {
      it = buckets_.erase(it);
    } else {
      ++it;
    }
  }
}

size_t RateLimiter::tracked() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return buckets_.size();
}

}  // namespace websvc
