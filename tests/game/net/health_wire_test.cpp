// The health wire form, byte by byte: initial, delta with bit 1, delta without bits, and what a
// reader makes of malformed forms.
#include <gtest/gtest.h>

#include <vector>

#include "engine/net/net_reader.h"
#include "engine/net/net_writer.h"
#include "engine/net/wire_values.h"
#include "game/net/sync_player_hp.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes health states into in-memory buffers and reads them back, comparing exact bytes, with no
// world or connection involved. One table drives the writer and checks its bytes together with the
// returned changed flag; a second feeds byte strings to the reader and checks its result and the
// health left behind. The last test sends one negative amount out and back through the generic
// value functions.
Bytes Of(const engine::net::NetWriter& w) { return Bytes(w.Data().begin(), w.Data().end()); }

struct WriteCase {
  const char* what;
  int32_t hp;
  uint32_t dirty;
  bool initial;
  Bytes bytes;
  bool changed;
};

TEST(HealthWire, FormsAsTheyTravel) {
  const WriteCase cases[] = {
      {"initial full", 100, 0, true, {100}, true},
      {"initial ignores the mask", 100, 1, true, {100}, true},
      {"initial dead", 0, 0, true, {0}, true},
      {"initial armour 2000 in two bytes", 2000, 0, true, {247, 224}, true},
      {"delta with bit 1", 70, 1, false, {1, 70}, true},
      {"delta with bit 1, two-byte value", 250, 1, false, {1, 241, 10}, true},
      {"delta without bits is the mask alone", 70, 0, false, {0}, false},
  };
  // A two-byte value leads with 241 plus the high part of what exceeds 240: 2000 - 240 = 1760 = 6
  // * 256 + 224 gives 247, 224, and 250 - 240 = 10 gives 241, 10.
  for (const WriteCase& c : cases) {
    engine::net::NetWriter w;
    EXPECT_EQ(game::WriteHealthState(w, c.hp, c.dirty, c.initial), c.changed) << c.what;
    EXPECT_EQ(Of(w), c.bytes) << c.what;
  }
}

struct ReadCase {
  const char* what;
  Bytes bytes;
  bool initial;
  bool ok;
  int32_t hp;  // after the read, starting from 55
};

TEST(HealthWire, ReadsAssignOnlyWhatTheFormCarries) {
  const ReadCase cases[] = {
      {"initial", {100}, true, true, 100},
      {"delta with bit 1", {1, 70}, false, true, 70},
      {"delta without bits keeps the value", {0}, false, true, 55},
      {"empty initial", {}, true, false, 55},
      {"delta missing its value", {1}, false, false, 55},
      {"delta with an unknown bit", {2, 70}, false, false, 55},
      {"bad packed lead byte", {252}, true, false, 55},
  };
  for (const ReadCase& c : cases) {
    engine::net::NetReader r{std::span<const uint8_t>(c.bytes)};
    // No row sends 55, so finding it afterwards proves that the read left the health alone.
    int32_t hp = 55;
    EXPECT_EQ(game::ReadHealthState(r, c.initial, hp), c.ok) << c.what;
    EXPECT_EQ(hp, c.hp) << c.what;
  }
}

TEST(HealthWire, TheMedicineAmountTravelsInTheFiveBytePackedForm) {
  engine::net::NetWriter w;
  engine::net::WriteValue(w, int32_t{-100});
  // As unsigned, -100 is 0xffffff9c; after the lead byte 251 its four bytes follow, lowest first.
  EXPECT_EQ(Of(w), (Bytes{251, 0x9c, 0xff, 0xff, 0xff}));  // 4294967196
  engine::net::NetReader r(w.Data());
  EXPECT_EQ(engine::net::ReadValue<int32_t>(r), -100);
  EXPECT_TRUE(r.AtEnd());
}

}  // namespace
