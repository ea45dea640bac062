#pragma once
// RequestBucket: the token bucket that bounds how often one lobby connection is answered. It
// starts full (`burst` tokens) and refills at `ratePerSecond`, up to `burst`; each request takes
// one token, and a request that finds none is dropped by the caller. Time is the caller's clock
// in seconds; a clock that steps back refills nothing.
#include <algorithm>

namespace game {

struct RequestBucket {
  double tokens = -1;  // below 0: not started, the first request finds the bucket full
  double last = 0;

  bool Take(double now, double ratePerSecond, double burst) {
    if (tokens < 0) {
      tokens = burst;
    } else if (now > last) {
      tokens = std::min(burst, tokens + (now - last) * ratePerSecond);
    }
    last = std::max(last, now);
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
  }
};

}  // namespace game
