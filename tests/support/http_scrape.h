#pragma once
// Reading a metrics page over HTTP in tests: a GET on 127.0.0.1 that gives the status and body
// (status 0 when nothing answered), and one sample's value out of a Prometheus text page.
#include <httplib.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace testsupport {

struct HttpReply {
  int status = 0;
  std::string body;
};

inline HttpReply HttpGet(int port, const std::string& path) {
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(2, 0);
  c.set_read_timeout(5, 0);
  auto r = c.Get(path.c_str());
  if (!r) return {};
  return {r->status, r->body};
}

// The value of the sample written exactly as `sample` ("name" or "name{label=\"v\"}"); nothing
// when the page has no such line.
inline std::optional<double> MetricValue(const std::string& page, const std::string& sample) {
  std::istringstream in(page);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > sample.size() && line.compare(0, sample.size(), sample) == 0 && line[sample.size()] == ' ') {
      return std::strtod(line.c_str() + sample.size() + 1, nullptr);
    }
  }
  return std::nullopt;
}

}  // namespace testsupport
