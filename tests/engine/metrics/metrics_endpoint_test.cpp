/*
 * The game's metrics page and a health check are served over HTTP and read here with a real client
 * on the loopback address. Publish sets the text that /metrics returns, while Beat tells /healthz
 * that frames are still running. Without a beat yet, or with none for longer than the limit,
 * health answers 503.
 */
#include "engine/metrics/metrics_endpoint.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <thread>

#include "engine/metrics/metrics_text.h"

namespace {

using engine::metrics::MetricsEndpoint;

TEST(MetricsEndpoint, ServesThePublishedPageAndHealthFollowsTheBeat) {
  // The limit in seconds: a beat older than this counts as a stall.
  MetricsEndpoint m(0.3);
  std::string why;
  // Port 0 lets the system pick a free one, which port() then reports.
  ASSERT_TRUE(m.Start("127.0.0.1", 0, &why)) << why;
  ASSERT_GT(m.port(), 0);
  httplib::Client c("127.0.0.1", m.port());
  auto h = c.Get("/healthz");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->status, 503) << "no frame yet";

  m.Publish("x 1\n");
  m.Beat();
  auto page = c.Get("/metrics");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, "x 1\n");
  EXPECT_EQ(page->get_header_value("Content-Type"), engine::metrics::kMetricsContentType);
  h = c.Get("/healthz");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->status, 200);

  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // no beat for longer than 0.3 s
  h = c.Get("/healthz");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->status, 503);
  EXPECT_NE(h->body.find("stalled"), std::string::npos) << h->body;

  auto other = c.Get("/anything-else");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 404);
}

TEST(MetricsEndpoint, ATakenPortIsRefusedWithAReason) {
  MetricsEndpoint a, b;
  std::string why;
  ASSERT_TRUE(a.Start("127.0.0.1", 0, &why));
  // `a` still holds the port at this point, and the reason must name it.
  EXPECT_FALSE(b.Start("127.0.0.1", a.port(), &why));
  EXPECT_NE(why.find(std::to_string(a.port())), std::string::npos) << why;
}

}  // namespace
