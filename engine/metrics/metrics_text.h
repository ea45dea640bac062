#pragma once
// MetricsText: builds a page in the Prometheus text exposition format (version 0.0.4).
//
//   engine::metrics::MetricsText t;
//   t.Gauge("opencity_players_online", "Players in the world", 2);
//   t.Family("opencity_refused_connections_total", "counter", "Connections turned away");
//   t.Sample("opencity_refused_connections_total", {{"reason", "server_full"}}, 0);
//   std::string page = t.Take();
//
// Names must be [a-zA-Z_:][a-zA-Z0-9_:]* (the caller's literals); label values are escaped
// (backslash, quote, newline), so any text may go into one.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::metrics {

using Labels = std::vector<std::pair<std::string_view, std::string_view>>;

class MetricsText {
 public:
  // The HELP and TYPE lines of a family ("counter" or "gauge"); its samples follow.
  void Family(std::string_view name, std::string_view type, std::string_view help);
  void Sample(std::string_view name, const Labels& labels, double value);
  // A family of one sample without labels.
  void Gauge(std::string_view name, std::string_view help, double value);
  void Counter(std::string_view name, std::string_view help, double value);

  const std::string& text() const { return text_; }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// The content type a scraper expects for this format.
inline constexpr const char* kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

}  // namespace engine::metrics
