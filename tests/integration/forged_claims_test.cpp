// A modified client's claims against a real dedicated server: damage no weapon deals, revivals,
// shots and rockets from where the shooter does not stand, impossible and non-numeric positions,
// and names and chat lines of kilobytes. None of it changes anything on any peer.
#include <gtest/gtest.h>

#include <string>

#include "tests/integration/game_session.h"

namespace itest {
namespace {

// Runs in two phases. Red's false claims go out from 3 to 4 s and are judged by the dumps at 5 and
// 5.5 s; only at 6 s does Red move away, so the far shots from 10 s on cannot disturb the first
// checks.
TEST(ForgedClaims, DamageRevivalFarShotsFarRocketsAndBadPositionsChangeNothing) {
  GameSession s;
  pid_t server = s.StartServer(14, {s.DumpStep(5.5, "server-alive"), s.DumpStep(12.5, "server-end")});
  s.StartClient("Red",
                {Net(3, "shoot", {{"target", "Blue"}, {"amount", 1000000}}),
                 Net(3.2, "shoot", {{"target", "Blue"}, {"amount", -50}}),
                 Net(3.4, "shoot", {{"target", "Blue"}, {"amount", -100}}),
                 Net(3.6, "rocket", {{"from", {9000, 9000, 9000}}}),
                 Net(3.8, "claimpos", {{"nan", true}}),
                 Net(4.0, "claimpos", {{"position", {9000, 9000, 9000}}}),
                 s.DumpStep(5, "red-forged"),
                 // Now really far: a step the server believes once enough time has passed.
                 Net(6, "teleport", {{"position", {300, 1, 300}}}),
                 Net(8.5, "teleport", {{"position", {301, 1, 300}}}),
                 Net(10, "shoot", {{"target", "Blue"}, {"amount", 30}}),
                 Net(10.2, "rocket", {{"target", "Blue"}}),
                 s.DumpStep(12, "red-far")},
                13);
  s.StartClient("Blue", {s.DumpStep(5.5, "blue-alive"), s.DumpStep(12, "blue-end")}, 13);
  ASSERT_TRUE(s.WaitAll(40));

  // HealthOf gives -1 for a missing dump or player, so asking for exactly 100 also fails when a
  // peer never wrote its file.
  for (const char* d : {"server-alive", "red-forged", "blue-alive"}) {
    EXPECT_EQ(HealthOf(s.Dump(d), "Blue"), 100) << d << ": forged damage or healing got through";
  }
  json redOnServer = PlayerIn(s.Dump("server-alive"), "Red");
  ASSERT_FALSE(redOnServer.is_null());
  // The claimed x was 9000, far over this bound; the move to 300 comes only after this dump.
  EXPECT_LT(std::abs(redOnServer["syncPos"][0].get<double>()), 1000) << "the server kept the last good position";
  for (const char* d : {"server-end", "red-far", "blue-end"}) {
    EXPECT_EQ(HealthOf(s.Dump(d), "Blue"), 100) << d << ": a shot from 400 m away hurt";
  }
  std::string log = s.Log(server);
  // Health would also stay at 100 if the messages had never arrived; these log lines show that the
  // server received and refused them.
  for (const char* line : {"no weapon deals that", "not this player", "not where this player stands",
                           "refused: not reachable", "out of reach"}) {
    EXPECT_NE(log.find(line), std::string::npos) << "the server says why: " << line;
  }
}

// The order of times carries the test: Red's 100 damage at 3 s takes Blue from 100 to 0, the two
// healing attempts follow at 4.5 and 4.6 s, and both dumps are due at 6 s.
TEST(ForgedClaims, TheDeadCannotHealAndLongNamesAndLinesArriveCut) {
  GameSession s;
  s.StartServer(10, {s.DumpStep(6, "server")});
  const std::string longName(3000, 'N');
  s.StartClient("Red",
                {Net(2.8, "rename", {{"name", longName}}), Net(3, "shoot", {{"target", "Blue"}, {"amount", 100}}),
                 Net(3.5, "chat", {{"text", std::string(30000, 'x')}})},
                9);
  s.StartClient("Blue", {Net(4.5, "medicine"), Net(4.6, "fall", {{"amount", -100}}), s.DumpStep(6, "blue")}, 9);
  ASSERT_TRUE(s.WaitAll(30));
  json server = s.Dump("server");
  ASSERT_FALSE(server.is_null());
  EXPECT_EQ(HealthOf(server, "Blue"), 0) << "the dead healed themselves";
  // The length check alone would pass if the rename had been lost, so a run of N must also turn up
  // in some name.
  bool sawLongName = false;
  for (const json& p : server["players"]) {
    std::string n = p.value("name", "");
    EXPECT_LE(n.size(), 48u) << "a name arrived uncut";
    if (n.find("NNN") != std::string::npos) sawLongName = true;
  }
  EXPECT_TRUE(sawLongName);
  json blue = s.Dump("blue");
  ASSERT_FALSE(blue.is_null());
  // An empty list would let the loop below pass without checking a line.
  ASSERT_FALSE(blue["chat"]["lines"].empty()) << "the cut line still arrived";
  for (const json& line : blue["chat"]["lines"]) EXPECT_LE(line.value("text", "").size(), 300u);
}

}  // namespace
}  // namespace itest
