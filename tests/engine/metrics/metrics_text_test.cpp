/*
 * Metrics are written in the Prometheus text format, and the tests compare the whole output, down
 * to line order and escapes. Each call adds to one text in the order it is made.
 */
#include "engine/metrics/metrics_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using engine::metrics::MetricsText;

// Gauge and Counter write the header and the value together. Family writes only the header, so
// several samples with different labels can follow it. The large counter must appear in full
// digits, not with an exponent.
TEST(MetricsText, FamiliesSamplesAndValuesAsScrapersReadThem) {
  MetricsText t;
  t.Gauge("a_players", "Players now", 2);
  t.Counter("a_bytes_total", "Bytes\nsent \\ so far", 12345678901234.0);
  t.Family("a_cpu_ms", "gauge", "CPU");
  t.Sample("a_cpu_ms", {{"quantile", "0.5"}}, 0.25);
  t.Sample("a_cpu_ms", {{"quantile", "0.99"}, {"host", "x"}}, std::numeric_limits<double>::infinity());
  EXPECT_EQ(t.text(),
            "# HELP a_players Players now\n# TYPE a_players gauge\na_players 2\n"
            "# HELP a_bytes_total Bytes\\nsent \\\\ so far\n# TYPE a_bytes_total counter\na_bytes_total 12345678901234\n"
            "# HELP a_cpu_ms CPU\n# TYPE a_cpu_ms gauge\na_cpu_ms{quantile=\"0.5\"} 0.25\n"
            "a_cpu_ms{quantile=\"0.99\",host=\"x\"} +Inf\n");
}

// Quotes, newlines and backslashes are escaped, so a value cannot end its label or its line early.
TEST(MetricsText, LabelValuesOfAnyTextStayOneLine) {
  struct Case {
    const char* value;
    const char* written;
  } cases[] = {
      {"plain", "plain"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"two\nlines", "two\\nlines"},
      {"back\\slash", "back\\\\slash"},
      {"", ""},
  };
  for (const Case& c : cases) {
    MetricsText t;
    t.Sample("m", {{"command", c.value}}, 1);
    EXPECT_EQ(t.text(), std::string("m{command=\"") + c.written + "\"} 1\n") << c.value;
  }
}

}  // namespace
