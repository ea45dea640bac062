/*
 * Turns one server's socket counters into metric families on a page, each named by the prefix plus
 * a fixed suffix. Every family and label is written on every call, with zeros when the server
 * pointer is null, so a scraper sees the same series throughout. It only appends, so several
 * servers can share a page if their prefixes differ.
 */
#include "engine/metrics/net_server_metrics.h"

#include <string>

#include "engine/net/net_server.h"

namespace engine::metrics {

void AppendNetServerMetrics(MetricsText& page, std::string_view prefix, const net::NetServer* server) {
  // Only the connection gauge depends on listening. The counters below need just a server, so a
  // stopped listener still reports its totals instead of dropping to 0.
  const bool on = server && server->IsListening();
  // With prefix "opencity", "_net_connections" becomes "opencity_net_connections".
  auto name = [&](const char* rest) { return std::string(prefix) + rest; };
  page.Gauge(name("_net_connections"), "Connections the server holds now", on ? server->ConnectionCount() : 0);
  page.Counter(name("_net_sent_bytes_total"), "Bytes put on the wire (ENet headers included)",
               server ? static_cast<double>(server->WireBytesSent()) : 0);
  page.Counter(name("_net_sent_datagrams_total"), "UDP datagrams sent",
               server ? static_cast<double>(server->WireDatagramsSent()) : 0);
  page.Counter(name("_net_received_bytes_total"), "Bytes taken off the wire (ENet headers included)",
               server ? static_cast<double>(server->WireBytesReceived()) : 0);
  page.Counter(name("_net_received_datagrams_total"), "UDP datagrams received",
               server ? static_cast<double>(server->WireDatagramsReceived()) : 0);

  const std::string dropped = name("_net_dropped_messages_total");
  page.Family(dropped, "counter", "Messages dropped: malformed packets, types peers may not send, types nobody handles, "
              "requests over a connection's rate limit");
  // The kinds are listed by hand: a new DropKind shows up on the page only once it is added here
  // and to DropKindName.
  for (net::DropKind kind : {net::DropKind::Malformed, net::DropKind::NotAccepted, net::DropKind::NoHandler,
                             net::DropKind::RateLimited}) {
    page.Sample(dropped, {{"kind", net::DropKindName(kind)}},
                server ? static_cast<double>(server->Drops().Total(kind)) : 0);
  }

  const std::string refused = name("_net_refused_connections_total");
  page.Family(refused, "counter", "Connections turned away, by reason");
  // A local copy, so the five samples below come from one reading of the refusals.
  const net::NetServer::Refusals r = server ? server->refusals() : net::NetServer::Refusals{};
  page.Sample(refused, {{"reason", "server_full"}}, static_cast<double>(r.serverFull));
  page.Sample(refused, {{"reason", "bad_protocol"}}, static_cast<double>(r.badProtocol));
  page.Sample(refused, {{"reason", "per_address_cap"}}, static_cast<double>(r.tooManyFromAddress));
  page.Sample(refused, {{"reason", "no_handshake"}}, static_cast<double>(r.noHandshake));
  page.Sample(refused, {{"reason", "banned"}}, static_cast<double>(r.banned));
}

}  // namespace engine::metrics
