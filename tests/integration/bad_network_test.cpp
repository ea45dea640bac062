// Play over a bad network: a dedicated server and three headless clients that reach it through a
// proxy dropping a tenth of all datagrams and delaying the rest by 100 ms, both ways. Nobody is
// disconnected, names and chat arrive intact, and once the walker stops every view of it agrees.
//
// GAME_SOAK_SECONDS (default 20), GAME_SOAK_LOSS (0.1) and GAME_SOAK_DELAY_MS (100) change the
// run; docs/reliability.md records longer and worse ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/integration/game_session.h"
#include "tests/support/lossy_udp_proxy.h"

namespace itest {
namespace {

double EnvOr(const char* name, double fallback) {
  const char* s = std::getenv(name);
  return s ? std::atof(s) : fallback;
}

double SoakSeconds() {
  const char* s = std::getenv("GAME_SOAK_SECONDS");
  double v = s ? std::atof(s) : 0;
  return v >= 10 ? v : 20;
}

json Joystick(double at, double x, double y) { return {{"at", at}, {"joystick", "MoveJoystick"}, {"x", x}, {"y", y}}; }
json Chat(double at, const std::string& text) { return {{"at", at}, {"net", "chat"}, {"text", text}}; }

TEST(BadNetwork, PlayHoldsOnALossySlowLinkBothWays) {
  const double loss = EnvOr("GAME_SOAK_LOSS", 0.1), delayMs = EnvOr("GAME_SOAK_DELAY_MS", 100);
  // A client may take most of its 15 s connect window to join over a link this bad (a few
  // handshake messages lost in a row): play starts once everyone can be in, and ends as much later.
  const double start = loss > 0.15 || delayMs > 150 ? 16 : 3;
  const double T = start - 3 + SoakSeconds();
  GameSession s;
  s.StartServer(T + 12, {s.DumpStep(T + 3.5, "server")});
  testsupport::LossyUdpProxy proxy(s.port(), {loss, delayMs, 0, 11});
  s.UsePort(proxy.Port());

  // Red walks a little every 20 s and stops; everyone chats now and then.
  std::vector<json> red, blue, green;
  int lines = 0;
  for (double t = start; t < T; t += 20) {
    const double dir = (static_cast<int>(t) / 20) % 2 ? -1 : 1;
    red.push_back(Joystick(t, 0, dir));
    red.push_back(Joystick(t + 1.5, 0, 0));
    red.push_back(Chat(t + 4, "red line " + std::to_string(lines)));
    blue.push_back(Chat(t + 5, "blue line " + std::to_string(lines)));
    green.push_back(Chat(t + 6, "green line " + std::to_string(lines)));
    ++lines;
  }
  for (auto* steps : {&red, &blue, &green}) steps->push_back(s.DumpStep(T + 4, ""));
  red.back() = s.DumpStep(T + 4, "red");
  blue.back() = s.DumpStep(T + 4, "blue");
  green.back() = s.DumpStep(T + 4, "green");
  pid_t r = s.StartClient("Red", red, T + 5);
  pid_t b = s.StartClient("Blue", blue, T + 5);
  pid_t g = s.StartClient("Green", green, T + 5);
  ASSERT_TRUE(s.WaitAll(T + 60));
  for (pid_t p : {r, b, g}) EXPECT_EQ(s.ExitCode(p), 0) << s.Log(p);

  json redOwn = PlayerIn(s.Dump("red"), "Red");
  ASSERT_TRUE(redOwn.is_object()) << "Red's own dump";
  for (const char* d : {"red", "blue", "green", "server"}) {
    json dump = s.Dump(d);
    ASSERT_TRUE(dump.is_object()) << d;
    EXPECT_EQ(dump["scene"], "Map") << d << " is still in the game";
    std::vector<std::string> names;
    for (const json& p : dump["players"]) names.push_back(p.value("name", ""));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Blue", "Green", "Red"})) << d;
    json redSeen = PlayerIn(dump, "Red");
    if (redSeen.is_object()) {
      EXPECT_LT(Distance(redSeen["position"], redOwn["position"]), 0.25) << d << "'s view of the stopped walker";
    }
    if (std::string(d) == "server") continue;
    int got = 0;
    for (const json& line : dump["chat"]["lines"]) {
      const std::string text = line.value("text", "");
      if (text.find(" line ") != std::string::npos) ++got;
    }
    EXPECT_EQ(got, 3 * lines) << d << " got every chat line";
  }
  EXPECT_GT(proxy.Dropped(), 0u);
}

}  // namespace
}  // namespace itest
