/*
 * Dropped network messages are counted by connection and type, so that a flood gives a few log
 * lines rather than one for each message. The first drop is logged at once, later ones are added
 * up until Flush or Forget reports them. Time comes from a variable, in milliseconds.
 */
#include "engine/net/drop_log.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace {

using engine::net::DropKind;
using engine::net::DropLog;

TEST(DropLog, FirstDropIsToldThenOneSummaryASecondAndAClosedConnectionIsForgotten) {
  double now = 0;
  DropLog drops([&] { return now; });
  engine::log::Capture log;
  // The first of the 1000 is logged at once, which leaves 999 for the summary.
  for (int i = 0; i < 1000; ++i) drops.Drop(3, 777, DropKind::NoHandler);
  drops.Flush();  // the first second has not passed for connection 3
  EXPECT_EQ(log.Count("no handler for message type 777"), 1);
  EXPECT_EQ(log.Lines().size(), 1u);

  now = 1000;
  drops.Flush();
  EXPECT_TRUE(log.Contains("dropped 999 malformed messages of type 777 from connection 3"));
  now = 1500;
  // Only 500 ms after the last summary, so this drop stays counted until Forget tells it.
  drops.Drop(3, 777, DropKind::NoHandler);
  drops.Flush();
  EXPECT_EQ(log.Count("dropped "), 1) << "at most one summary a second";

  drops.Forget(3);
  EXPECT_TRUE(log.Contains("dropped 1 malformed messages of type 777 from connection 3")) << "the last count is told";
  EXPECT_EQ(drops.Connections(), 0u);
  EXPECT_EQ(drops.Entries(), 0u);
  EXPECT_EQ(drops.Total(DropKind::NoHandler), 1001u) << "totals outlive the connection";
  EXPECT_EQ(drops.Total(DropKind::Malformed), 0u);
}

TEST(DropLog, EveryTypeThereIsStaysWithinTheTableBound) {
  double now = 0;
  DropLog drops([&] { return now; });
  engine::log::Capture log;
  // The loop stops at 65534, so the 65535 in the summary below is the shared entry for types that
  // found no room.
  for (int t = 0; t < 65535; ++t) drops.Drop(1, static_cast<uint16_t>(t), DropKind::NoHandler);
  EXPECT_LE(drops.Entries(), DropLog::kTypesPerConnection);
  EXPECT_LE(log.Lines().size(), DropLog::kTypesPerConnection);
  now = 1000;
  drops.Flush();
  EXPECT_TRUE(log.Contains("malformed messages of type 65535 from connection 1")) << "the rest are counted together";
}

}  // namespace
