#include "apps/web-service/rate_limiter.h"

#include <gtest/gtest.h>

namespace {

using websvc::RateLimiter;

TEST(RateLimiter, BurstThenRateAndEachAddressOnItsOwn) {
  RateLimiter limit(10, 5, 2);
  auto t = RateLimiter::Clock::now();
  int allowed = 0;
  for (int i = 0; i < 20; ++i) allowed += limit.Allow("10.0.0.1", t);
  EXPECT_EQ(allowed, 5);                                          // the burst
  EXPECT_TRUE(limit.Allow("10.0.0.2", t));                        // another address has its own
  EXPECT_FALSE(limit.Allow("10.0.0.3", t));                       // the table is full
  EXPECT_TRUE(limit.Allow("10.0.0.1", t + std::chrono::milliseconds(100)));  // one token back
  EXPECT_FALSE(limit.Allow("10.0.0.1", t + std::chrono::milliseconds(100)));
  // Idle addresses are forgotten, which makes room again.
  EXPECT_TRUE(limit.Allow("10.0.0.3", t + std::chrono::seconds(120)));
  EXPECT_EQ(limit.tracked(), 1u);
  RateLimiter off(0, 0);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(off.Allow("x", t));
}

}  // namespace
