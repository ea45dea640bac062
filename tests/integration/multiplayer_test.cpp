// A real dedicated server and real headless clients over UDP on 127.0.0.1. Clients act through
// their automation scripts (the "net" step makes the local player's requests as the character
// would) and every process writes state dumps that the tests read afterwards.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "game_session.h"

namespace itest {
namespace {

// Both lists are sorted before they are compared, so the order of players in a dump does not
// matter, but a duplicate, a missing or an extra player fails. A player without a name counts as
// "" and fails as well. The ASSERT leaves only this helper: the calling test goes on after a
// missing dump.
void ExpectPlayers(const json& dump, const std::vector<std::string>& names, const std::string& where) {
  ASSERT_TRUE(dump.is_object()) << where << ": no dump";
  std::vector<std::string> seen;
  for (const json& p : dump["players"]) seen.push_back(p.value("name", ""));
  std::sort(seen.begin(), seen.end());
  std::vector<std::string> want = names;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(seen, want) << where;
}

// Name and text must both match one line exactly. The check for a chat object comes first because
// operator[] on a const json must not be used with an absent key; a dump without chat simply gives
// false.
bool HasLine(const json& dump, const std::string& name, const std::string& text) {
  if (!dump.contains("chat") || !dump["chat"].is_object()) return false;
  for (const json& l : dump["chat"]["lines"]) {
    if (l.value("name", "") == name && l.value("text", "") == text) return true;
  }
  return false;
}

// Gives the text the chat display shows, or "" when the dump has no chat, so a search for an
// expected piece fails instead of throwing.
std::string Shown(const json& dump) {
  return dump.contains("chat") && dump["chat"].is_object() ? dump["chat"].value("shown", "") : "";
}

// Each later assertion leans on the timing of the scripts: an action comes at least 0.5 s before
// the dump that has to show its result, so that it can pass through the server to the other
// clients. The server runs 10 s and the clients 8 s, so it is still up for their last dumps.
TEST(Multiplayer, NamesShotsSelfRequestsMedicineChatAndForgedCommands) {
  GameSession s;
  pid_t server = s.StartServer(10, {s.DumpStep(3, "server-joined"), s.DumpStep(4.5, "server-shot"),
                                    s.DumpStep(7.5, "server-end")});
  // Red's shot of 30 at 3.5 s is what the 4.5 s dumps show. The forged name and the shot at a
  // missing entity wait until 5 s, so those dumps cannot be affected by them.
  pid_t red = s.StartClient("Red",
                            {s.DumpStep(3, "red-joined"), Net(3.5, "shoot", {{"target", "Blue"}, {"amount", 30}}),
                             Net(3.6, "chat", {{"text", "hello"}}), s.DumpStep(4.5, "red-shot"),
                             Net(5, "forge", {{"target", "Blue"}, {"name", "Hacked"}}),
                             Net(5.1, "shoot", {{"entity", "Player 999"}, {"amount", 50}}),
                             s.DumpStep(7.5, "red-end")},
                            8);
  // The fall of 20 and the enemy hit of 15 would take Blue from 70 to 35 if they counted. The dump
  // at 6 s has to come before the medicine at 6.2 s, which would hide such a loss by healing.
  s.StartClient("Blue",
                {s.DumpStep(3, "blue-joined"), Net(3.8, "chat", {{"text", "hi"}}),
                 Net(4, "chatas", {{"as", "Red"}, {"text", "<color=yellow>fake</color>\nRed: x"}}), s.DumpStep(4.5, "blue-shot"),
                 Net(5, "fall", {{"amount", 20}}), Net(5.1, "enemy", {{"amount", 15}}), s.DumpStep(6, "blue-self"),
                 Net(6.2, "medicine"), s.DumpStep(7.5, "blue-end")},
                8);
  // Green sends no chat, which makes its display the one where no line may be marked as its own.
  // The chat button is pressed 1 s before the dump whose playerList is read.
  s.StartClient("Green",
                {s.DumpStep(3, "green-joined"), s.DumpStep(4.5, "green-shot"), {{"at", 6.5}, {"press", "ButtonChat"}},
                 s.DumpStep(7.5, "green-end")},
                8);
  ASSERT_TRUE(s.WaitAll(20));
  EXPECT_EQ(s.ExitCode(server), 0) << s.Log(server);
  EXPECT_EQ(s.ExitCode(red), 0) << s.Log(red);

  // Names arrive everywhere.
  for (const char* d : {"server-joined", "red-joined", "blue-joined", "green-joined"}) {
    ExpectPlayers(s.Dump(d), {"Blue", "Green", "Red"}, d);
  }
  // ... and show on the name plates over the other players (a client's own plate stays hidden).
  for (auto [d, self] : {std::pair{"red-end", "Red"}, {"blue-end", "Blue"}, {"green-end", "Green"}}) {
    for (const char* other : {"Red", "Blue", "Green"}) {
      if (std::string(other) == self) continue;
      // A plate that is absent or null is turned into "", which matches none of the three names,
      // so the check fails with the dump's name.
      json p = PlayerIn(s.Dump(d), other);
      EXPECT_EQ(p.value("plate", json()).is_string() ? p["plate"].get<std::string>() : "", other) << d;
    }
  }
  // Red's shot lowers Blue's health on the server and on every client.
  for (const char* d : {"server-shot", "red-shot", "blue-shot", "green-shot"}) {
    // 100 - 30 = 70 for Blue, while Red, who fired, keeps 100.
    EXPECT_EQ(HealthOf(s.Dump(d), "Blue"), 70) << d;
    EXPECT_EQ(HealthOf(s.Dump(d), "Red"), 100) << d;
  }
  // Requests naming the sender itself (a fall, an enemy's hit) change nothing; medicine heals.
  EXPECT_EQ(HealthOf(s.Dump("blue-self"), "Blue"), 70);
  for (const char* d : {"server-end", "red-end", "blue-end", "green-end"}) {
    EXPECT_EQ(HealthOf(s.Dump(d), "Blue"), 100) << d;
    // A shot at an entity that does not exist changed nobody.
    EXPECT_EQ(HealthOf(s.Dump(d), "Red"), 100) << d;
    EXPECT_EQ(HealthOf(s.Dump(d), "Green"), 100) << d;
  }
  // The forged name command for Blue's entity was dropped by the server.
  ExpectPlayers(s.Dump("server-end"), {"Blue", "Green", "Red"}, "server-end");
  ExpectPlayers(s.Dump("green-end"), {"Blue", "Green", "Red"}, "green-end");
  // The unchanged names alone would also be seen if the forged command had never been sent. This
  // log line shows that it reached the server and was handled there.
  EXPECT_NE(s.Log(server).find("Command CmdSyncPlayerName for entity"), std::string::npos) << s.Log(server);

  // Chat: every process has both lines; each client marks its own.
  json redEnd = s.Dump("red-end"), blueEnd = s.Dump("blue-end"), greenEnd = s.Dump("green-end");
  json serverEnd = s.Dump("server-end");
  for (const json* d : {&redEnd, &blueEnd, &greenEnd, &serverEnd}) {
    EXPECT_TRUE(HasLine(*d, "Red", "hello"));
    EXPECT_TRUE(HasLine(*d, "Blue", "hi"));
    // The text is taken from the first line itself, so this ties the greeting to the sender
    // "Server" without fixing its wording.
    EXPECT_TRUE(HasLine(*d, "Server", (*d)["chat"]["lines"][0].value("text", "")));
  }
  // A line claiming another sender goes out under its real sender, without markup or breaks.
  for (const json* d : {&redEnd, &greenEnd, &serverEnd}) EXPECT_TRUE(HasLine(*d, "Blue", "fake Red: x")) << (*d)["chat"];
  EXPECT_EQ(Shown(greenEnd).find("fake</color>"), std::string::npos);
  EXPECT_TRUE(serverEnd["chat"].value("server", false));
  // A client's own line has its name wrapped in the yellow tag, while another player's line is
  // plain. The leading "\n" in the plain searches works because the greeting stands before both
  // lines.
  EXPECT_NE(Shown(redEnd).find("<color=yellow> Red: </color>hello"), std::string::npos) << Shown(redEnd);
  EXPECT_NE(Shown(redEnd).find("\nBlue: hi"), std::string::npos) << Shown(redEnd);
  EXPECT_NE(Shown(blueEnd).find("<color=yellow> Blue: </color>hi"), std::string::npos) << Shown(blueEnd);
  EXPECT_NE(Shown(blueEnd).find("\nRed: hello"), std::string::npos) << Shown(blueEnd);
  // This covers two cases: Green has no line of its own to mark, and the yellow tag inside Blue's
  // message must not have come through.
  EXPECT_EQ(Shown(greenEnd).find("<color=yellow>"), std::string::npos) << Shown(greenEnd);
  // The round-trip time reaches the HUD.
  json latency = FindKey(redEnd["interface"], "latencyText");
  ASSERT_TRUE(latency.is_string()) << redEnd["interface"];
  // atoi gives 0 for text that does not start with a number, so a placeholder label fails here
  // just like a latency of 0.
  EXPECT_GT(std::atoi(latency.get<std::string>().c_str()), 0);
  EXPECT_GT(PlayerIn(redEnd, "Red")["latency"].get<int>(), 0);
  // The chat panel's player list names everyone.
  std::vector<std::string> listed = greenEnd["chat"]["playerList"].get<std::vector<std::string>>();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"Blue", "Green", "Red"}));
}

// The shot of 100 takes Blue from full health to 0 at 3 s, and the respawn is requested at 5 s.
// The dumps at 4.5 s and 7.5 s lie on either side of that request, so the first set shows the body
// lying and the second shows it standing with full health.
TEST(Multiplayer, AKilledPlayerRagdollsOnEveryViewRespawnsAndStandsUp) {
  GameSession s;
  s.StartServer(12, {s.DumpStep(4.5, "server-dead"), s.DumpStep(7.5, "server-up")});
  s.StartClient("Red",
                {Net(3, "shoot", {{"target", "Blue"}, {"amount", 100}}), s.DumpStep(4.5, "red-dead"),
                 s.DumpStep(7.5, "red-up"), s.DumpStep(9.5, "red-recovered")},
                10);
  s.StartClient("Blue", {s.DumpStep(4.5, "blue-dead"), Net(5, "respawn"), s.DumpStep(7.5, "blue-up")}, 10);
  ASSERT_TRUE(s.WaitAll(25));

  for (const char* d : {"server-dead", "red-dead", "blue-dead"}) {
    json b = PlayerIn(s.Dump(d), "Blue");
    ASSERT_TRUE(b.is_object()) << d;
    EXPECT_EQ(b["health"], 0) << d;
    EXPECT_TRUE(b["ragdoll"].get<bool>()) << d;
  }
  json redView = PlayerIn(s.Dump("red-dead"), "Blue");
  EXPECT_EQ(redView["mode"], "smooth");
  EXPECT_TRUE(redView["ragdollShown"].get<bool>());
  // While the ragdoll is shown, Red's view of Blue does not follow the owner's movement. That is
  // checked again in the 9.5 s dump, 4.5 s after the respawn request, because the 7.5 s dump lies
  // close to the end of the recovery.
  EXPECT_FALSE(redView["following"].get<bool>());
  EXPECT_TRUE(PlayerIn(s.Dump("blue-dead"), "Blue")["ragdollShown"].get<bool>());
  // Another player's limbs are in the view's physics only while it lies as a ragdoll; the owner's
  // own limbs always are, and a dedicated server keeps none.
  EXPECT_TRUE(redView["limbsInPhysics"].get<bool>());
  EXPECT_TRUE(PlayerIn(s.Dump("blue-dead"), "Blue")["limbsInPhysics"].get<bool>());
  EXPECT_FALSE(PlayerIn(s.Dump("server-dead"), "Blue")["limbsInPhysics"].get<bool>());

  for (const char* d : {"server-up", "red-up", "blue-up"}) {
    json b = PlayerIn(s.Dump(d), "Blue");
    ASSERT_TRUE(b.is_object()) << d;
    EXPECT_EQ(b["health"], 100) << d;
    EXPECT_FALSE(b["ragdoll"].get<bool>()) << d;
    EXPECT_FALSE(b["ragdollShown"].get<bool>()) << d;
  }
  EXPECT_FALSE(PlayerIn(s.Dump("red-up"), "Blue")["limbsInPhysics"].get<bool>());
  EXPECT_TRUE(PlayerIn(s.Dump("blue-up"), "Blue")["limbsInPhysics"].get<bool>());
  // After the 2 s recovery the view follows its owner again.
  EXPECT_TRUE(PlayerIn(s.Dump("red-recovered"), "Blue")["following"].get<bool>());
}

// Slot 3, type 2 and gun 1 are all different, so a mix-up of the fields would show. The model name
// is built from type and gun, without the slot: "weapon_2_1".
TEST(Multiplayer, WeaponModelsShowOnOtherViewsAndARocketHurtsItsTargetNotItsShooter) {
  GameSession s;
  s.StartServer(10, {s.DumpStep(4.5, "server-weapon"), s.DumpStep(7.5, "server-rockets")});
  s.StartClient("Red",
                {Net(3, "weapon", {{"slot", 3}, {"weaponType", 2}, {"gun", 1}}), s.DumpStep(4.5, "red-weapon"),
                 Net(5, "rocket", {{"target", "Blue"}}), Net(5.5, "rocket", {{"target", "Red"}}),
                 s.DumpStep(7.5, "red-rockets")},
                8);
  s.StartClient("Blue", {s.DumpStep(4.5, "blue-weapon"), s.DumpStep(7.5, "blue-rockets")}, 8);
  ASSERT_TRUE(s.WaitAll(20));

  json view = PlayerIn(s.Dump("blue-weapon"), "Red");
  ASSERT_TRUE(view.is_object());
  EXPECT_EQ(view["weapon"]["slot"], 3);
  EXPECT_EQ(view["weapon"]["type"], 2);
  EXPECT_EQ(view["weapon"]["gun"], 1);
  EXPECT_EQ(view["weapon"]["model"], "weapon_2_1");
  EXPECT_EQ(view["sound"], "Sound/Player/SndWeaponChange");
  json onServer = PlayerIn(s.Dump("server-weapon"), "Red");
  EXPECT_EQ(onServer["weapon"]["slot"], 3);
  // Only the server shows its pick of body colour.
  EXPECT_GE(onServer["bodyColour"].get<int>(), 0);
  EXPECT_LE(onServer["bodyColour"].get<int>(), 3);
  EXPECT_EQ(view["bodyColour"], -1);

  for (const char* d : {"server-rockets", "red-rockets", "blue-rockets"}) {
    // The exact damage is left open: Blue must have lost something without going below 0. Red must
    // still have 100 although the second rocket was aimed at Red, its own shooter.
    int blue = HealthOf(s.Dump(d), "Blue");
    EXPECT_GE(blue, 0) << d;
    EXPECT_LT(blue, 100) << d;
    EXPECT_EQ(HealthOf(s.Dump(d), "Red"), 100) << d;
  }
}

// Covers two ways to vanish: Green disconnects through its own script and returns to the menu,
// while Yellow's process is ended from outside and its script has no step for leaving. The last
// dumps come at 9.5 s, about 6 s later, to give the server time to notice the lost client and tell
// the others.
TEST(Multiplayer, PlayersWhoLeaveOrAreKilledDisappearFromTheOthers) {
  GameSession s;
  s.StartServer(12, {s.DumpStep(3, "server-all"), s.DumpStep(9.5, "server-left")});
  s.StartClient("Red", {s.DumpStep(3, "red-all"), s.DumpStep(9.5, "red-left")}, 10);
  s.StartClient("Blue", {s.DumpStep(9.5, "blue-left")}, 10);
  s.StartClient("Green", {Net(3.5, "disconnect"), s.DumpStep(5, "green-menu")}, 10);
  pid_t yellow = s.StartClient("Yellow", {}, 10);
  // Yellow has to live past the 3 s dumps, which expect all four players.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  s.Kill(yellow);
  ASSERT_TRUE(s.WaitAll(25));

  ExpectPlayers(s.Dump("server-all"), {"Blue", "Green", "Red", "Yellow"}, "server-all");
  ExpectPlayers(s.Dump("red-all"), {"Blue", "Green", "Red", "Yellow"}, "red-all");
  for (const char* d : {"server-left", "red-left", "blue-left"}) ExpectPlayers(s.Dump(d), {"Blue", "Red"}, d);
  EXPECT_EQ(s.Dump("green-menu")["scene"], "Menu");
}

// Red changes weapon at 2.5 s, before Green is started at about 3 s. Green therefore cannot have
// seen the change happen and must get the weapon, names and positions as part of joining.
TEST(Multiplayer, ALateJoinerSeesEveryoneInPlaceWithNamesAndWeapons) {
  GameSession s;
  s.StartServer(12, {s.DumpStep(6.5, "server-late")});
  s.StartClient("Red", {Net(2.5, "weapon", {{"slot", 2}, {"weaponType", 1}, {"gun", 2}})}, 9);
  s.StartClient("Blue", {}, 9);
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  // Green's dump at 3.5 s of its own run falls near the server's at 6.5 s (3 + 3.5), so the two
  // sets of positions can be compared. It stays until 4 s so that it is still joined at that
  // moment.
  s.StartClient("Green", {s.DumpStep(3.5, "green-late")}, 4);
  ASSERT_TRUE(s.WaitAll(25));

  json late = s.Dump("green-late"), server = s.Dump("server-late");
  ExpectPlayers(late, {"Blue", "Green", "Red"}, "green-late");
  json red = PlayerIn(late, "Red");
  ASSERT_TRUE(red.is_object());
  EXPECT_EQ(red["weapon"]["slot"], 2);
  EXPECT_EQ(red["weapon"]["model"], "weapon_1_2");
  for (const char* name : {"Red", "Blue"}) {
    json seen = PlayerIn(late, name), truth = PlayerIn(server, name);
    ASSERT_TRUE(seen.is_object() && truth.is_object()) << name;
    EXPECT_LT(Distance(seen["position"], truth["position"]), 0.5) << name;
  }
}

// Server and clients each lose a tenth of their traffic and add 100 ms of delay, with different
// fixed seeds. Red walks from 3 s to 5 s, and the dumps at 8 s leave 3 s for the last position to
// get through in spite of losses.
TEST(Multiplayer, RemoteViewsConvergeAfterTheOwnerStopsDespiteLossAndDelay) {
  GameSession s;
  s.StartServer(12, {Net(1, "link", {{"loss", 0.1}, {"delayMs", 100}, {"seed", 3}}), s.DumpStep(8, "server-stop")});
  json walk = {{"at", 3}, {"joystick", "MoveJoystick"}, {"x", 0.3}, {"y", 1}};
  json stop = {{"at", 5}, {"joystick", "MoveJoystick"}, {"x", 0}, {"y", 0}};
  s.StartClient("Red",
                {Net(2, "link", {{"loss", 0.1}, {"delayMs", 100}, {"seed", 5}}), s.DumpStep(2.9, "red-start"), walk,
                 stop, s.DumpStep(8, "red-stop")},
                9);
  s.StartClient("Blue", {Net(2, "link", {{"loss", 0.1}, {"delayMs", 100}, {"seed", 7}}), s.DumpStep(8, "blue-stop")},
                9);
  ASSERT_TRUE(s.WaitAll(25));

  json owner = PlayerIn(s.Dump("red-stop"), "Red");
  json start = PlayerIn(s.Dump("red-start"), "Red");
  ASSERT_TRUE(owner.is_object() && start.is_object());
  // Without this guard the comparison below would also pass if Red had stood still, since the
  // views would then match without any movement having been sent.
  ASSERT_GT(Distance(owner["position"], start["position"]), 3.0) << "the owner did not walk";
  for (const char* d : {"blue-stop", "server-stop"}) {
    json view = PlayerIn(s.Dump(d), "Red");
    ASSERT_TRUE(view.is_object()) << d;
    EXPECT_LT(Distance(view["position"], owner["position"]), 0.5) << d;
  }
}

// The first server gets 700 ms to take the port and then holds it for the rest of its 4 s, so the
// second must start within that time. The first must also end with 0, which shows that the failed
// rival did not disturb it.
TEST(DedicatedServer, ASecondServerOnATakenPortExitsWithCode3) {
  GameSession s;
  pid_t first = s.StartServer(4);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  GameSession other;  // its own folder, the first session's port
  other.UsePort(s.port());
  pid_t second = other.StartServer(4);
  ASSERT_TRUE(other.WaitAll(10));
  EXPECT_EQ(other.ExitCode(second), 3) << other.Log(second);
  EXPECT_NE(other.Log(second).find("cannot listen"), std::string::npos);
  ASSERT_TRUE(s.WaitAll(10));
  EXPECT_EQ(s.ExitCode(first), 0);
}

// The server is started for 30 s but gets only 10 s to end after the signal, so one that ignores
// the signal fails instead of passing by running out. Waiting for Red first means the signal
// reaches a server that has already had a player. Each signal gets a fresh session.
TEST(DedicatedServer, StopsCleanlyOnSigintAndSigterm) {
  for (int sig : {SIGINT, SIGTERM}) {
    GameSession s;
    pid_t server = s.StartServer(30);
    pid_t red = s.StartClient("Red", {s.DumpStep(2.5, "red-joined")}, 3);
    ASSERT_TRUE(s.Wait(red, 15));
    ASSERT_TRUE(s.Dump("red-joined").is_object());
    s.Signal(server, sig);
    ASSERT_TRUE(s.WaitAll(10)) << "signal " << sig;
    EXPECT_EQ(s.ExitCode(server), 0) << s.Log(server);
    EXPECT_NE(s.Log(server).find("player connected"), std::string::npos);
  }
}

}  // namespace
}  // namespace itest
