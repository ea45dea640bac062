/*
 * Publishes the lobby's state over HTTP when a metrics port is set. Start creates the endpoint,
 * and whether endpoint_ is set is from then on the one sign that metrics are on. Frame runs on
 * each pass of the main loop, reports that the loop is alive and now and then hands over a fresh
 * page. Page builds the text from the server alone and needs no endpoint.
 */
#include "apps/master-server/master_metrics.h"

#include "engine/core/log.h"
#include "engine/metrics/metrics_text.h"
#include "engine/metrics/net_server_metrics.h"
#include "game/lobby/network_master_server.h"

namespace app {

bool MasterMetrics::Start(const std::string& bindAddress, int port, std::string* why) {
  if (port <= 0) return true;
  endpoint_ = std::make_unique<engine::metrics::MetricsEndpoint>();
  if (endpoint_->Start(bindAddress, port, why)) {
    engine::log::Info("Master server metrics on http://" + bindAddress + ":" + std::to_string(endpoint_->port()) +
                      "/metrics and /healthz");
    return true;
  }
  // Dropped after a failed start, so that Frame and port() treat the metrics as off and do not use
  // an endpoint that never opened.
  endpoint_.reset();
  return false;
}

void MasterMetrics::Frame(const game::NetworkMasterServer& server) {
  if (!endpoint_) return;
  // Comes before the time check on purpose: the sign of life is given on each pass, even when no
  // page is due.
  endpoint_->Beat();
  const auto now = std::chrono::steady_clock::now();
  // Building a page costs far more than a beat. With 10 ms frames about 25 passes go by between
  // two pages.
  if (now - lastPublish_ < std::chrono::milliseconds(250)) return;
  lastPublish_ = now;
  endpoint_->Publish(Page(server));
}

std::string MasterMetrics::Page(const game::NetworkMasterServer& server) {
  engine::metrics::MetricsText page;
  const game::NetworkMasterServer::Counters& c = server.counters();
  page.Gauge("opencity_master_listening", "1 while the lobby's listener is up", server.IsListening() ? 1 : 0);
  page.Gauge("opencity_master_hosts", "Game servers on the list", static_cast<double>(server.HostList().size()));
  // The family is declared once, and its samples follow under the same name and differ only in
  // their label. A new kind of reply needs another sample, not another family.
  page.Family("opencity_master_replies_total", "counter", "Replies sent, by kind");
  page.Sample("opencity_master_replies_total", {{"kind", "host_list"}}, static_cast<double>(c.listReplies));
  page.Sample("opencity_master_replies_total", {{"kind", "address"}}, static_cast<double>(c.addressReplies));
  page.Family("opencity_master_registrations_total", "counter", "Host registrations, by outcome");
  page.Sample("opencity_master_registrations_total", {{"outcome", "accepted"}}, static_cast<double>(c.registrations));
  page.Sample("opencity_master_registrations_total", {{"outcome", "refused"}},
              static_cast<double>(c.refusedRegistrations));
  page.Counter("opencity_master_malformed_messages_total", "Lobby messages dropped as malformed",
               static_cast<double>(c.malformed));
  page.Counter("opencity_master_rate_limited_messages_total",
               "Lobby messages dropped unanswered: their connection asked faster than its rate limit",
               static_cast<double>(c.rateLimited));
  engine::metrics::AppendNetServerMetrics(page, "opencity_master", server.netServer());
  return page.Take();
}

}  // namespace app
