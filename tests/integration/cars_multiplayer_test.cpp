// Cars between a real dedicated server and real headless clients on 127.0.0.1: the driver's
// device drives, everyone else follows; seated drivers show on every peer, late joiners too; the
// server seats only the sender's own player and keeps each connection to its allowance of cars.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game_session.h"

namespace itest {
namespace {

// Runs one server and two or three clients as separate processes, each with a script of timed
// steps, and judges them by the JSON dumps they leave and by the server's log. RedDrives supplies
// the same drive to two of the tests. The car's entity name is read from one of Red's dumps and
// then looked up in the other peers' dumps, so all checks speak of the same car. Dumps are
// compared after WaitAll, except for "red-seated", which is polled during the run to time a late
// join.
std::vector<json> Cars(const json& dump) {
  std::vector<json> out;
  if (dump.is_object() && dump["vehicles"].is_array()) {
    for (const json& v : dump["vehicles"]) out.push_back(v);
  }
  return out;
}

// Yields JSON null when no car has that entity name or the dump is not an object, so callers
// assert is_object() before reading fields.
json CarNamed(const json& dump, const std::string& entity) {
  for (const json& v : Cars(dump)) {
    if (v.value("entity", "") == entity) return v;
  }
  return nullptr;
}

// Gives an empty string when the player is not in the dump, which a later comparison or log search
// would then use as the name.
std::string EntityOf(const json& dump, const std::string& name) {
  json p = PlayerIn(dump, name);
  return p.is_object() ? p.value("entity", "") : "";
}

// Polls every 50 ms while the processes still run, and gives up with false after the given
// seconds. The steady clock keeps a change of the system time from stretching or cutting the wait.
bool WaitForDump(const GameSession& s, const std::string& name, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (s.Dump(name).is_object()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Red makes a car, walks to it, gets in, drives for 2 s and stops on the hand brake.
std::vector<json> RedDrives(const GameSession& s, double stopDumpAt) {
  // The short push of the joystick along x brings Red to the car before the button is pressed at 6
  // s. "red-seated" is taken at 6.5 s, before W goes down at 6.6 s, so it holds the position the
  // drive starts from. Space is never released, so the brake still holds at stopDumpAt, which has
  // to lie well after 8.6 s for the car to have come to rest.
  return {Net(3, "teleport", {{"position", {88, 0.1, -140}}}),
          Net(3.5, "car", {{"model", 2}}),
          At(4.5, {{"joystick", "MoveJoystick"}, {"x", 1}, {"y", 0}}),
          At(4.8, {{"joystick", "MoveJoystick"}, {"x", 0}, {"y", 0}}),
          At(6, {{"press", "ButtonVehicleUse"}}),
          s.DumpStep(6.5, "red-seated"),
          At(6.6, {{"key", "W"}, {"down", true}}),
          At(8.6, {{"key", "W"}, {"down", false}}),
          At(8.6, {{"key", "Space"}, {"down", true}}),
          s.DumpStep(stopDumpAt, "red-stopped")};
}

TEST(CarsMultiplayer, TheDriversCarShowsEverywhereWithItsDriverAndLateJoinersSeeHimSeated) {
  GameSession s;
  // The server runs 17 s against the clients' 15 s, so it is still up when they take their last
  // dumps and leave.
  pid_t server = s.StartServer(17, {s.DumpStep(11.5, "server-stopped")});
  pid_t redPid = s.StartClient("Red", RedDrives(s, 11.5), 15);
  pid_t blue = s.StartClient("Blue", {s.DumpStep(11.5, "blue-stopped")}, 15);
  // A player who joins once Red sits in his car.
  ASSERT_TRUE(WaitForDump(s, "red-seated", 30)) << s.Log(redPid);
  // Green's times count from its own start, which comes after Red's dump at 6.5 s. Its dump at 3.5
  // s therefore falls after about 10 s of Red's run, with Red still in the car.
  pid_t green = s.StartClient("Green", {s.DumpStep(3.5, "green-joined")}, 4);
  ASSERT_TRUE(s.WaitAll(40));
  for (pid_t p : {server, redPid, blue, green}) EXPECT_EQ(s.ExitCode(p), 0) << s.Log(p);

  json seated = s.Dump("red-seated");
  ASSERT_TRUE(seated["player"]["inVehicle"].get<bool>()) << seated["player"];
  ASSERT_EQ(Cars(seated).size(), 1u) << seated["vehicles"];
  const json redCarThen = Cars(seated)[0];
  const std::string car = redCarThen["entity"];
  const std::string redEntity = EntityOf(seated, "Red");
  EXPECT_TRUE(redCarThen["driven"].get<bool>());
  EXPECT_EQ(redCarThen["driver"], redEntity);

  json redStopped = CarNamed(s.Dump("red-stopped"), car);
  ASSERT_TRUE(redStopped.is_object());
  // Without this distance the comparisons below would also pass for a car that never moved on any
  // peer.
  EXPECT_GT(Distance(redStopped["position"], redCarThen["position"]), 5) << "Red drove";
  // The peers take their dumps at slightly different moments, so the 1 m limits below only mean
  // something for a car at rest.
  EXPECT_LT(redStopped["speedVehicle"].get<double>(), 1) << "and stopped";

  // Blue follows Red's car to within a metre, with Red in it.
  json blueCar = CarNamed(s.Dump("blue-stopped"), car);
  ASSERT_TRUE(blueCar.is_object()) << s.Dump("blue-stopped")["vehicles"];
  EXPECT_FALSE(blueCar["driven"].get<bool>());
  EXPECT_LT(Distance(blueCar["position"], redStopped["position"]), 1) << blueCar << redStopped;
  EXPECT_EQ(blueCar["driver"], redEntity);
  EXPECT_EQ(blueCar["seated"], redEntity);
  EXPECT_TRUE(blueCar["seatedHere"].get<bool>());
  EXPECT_EQ(blueCar["layer"], 12) << "other players' cars are on RemoteVehicle";
  EXPECT_EQ(blueCar["ControlMode"], nullptr) << "no vehicle physics on a remote view";
  json blueRed = PlayerIn(s.Dump("blue-stopped"), "Red");
  EXPECT_LT(Distance(blueRed["position"], blueCar["position"]), 1.5) << "Red sits in the car on Blue's screen";

  // The server's copy snaps to what Red sent.
  json serverCar = CarNamed(s.Dump("server-stopped"), car);
  ASSERT_TRUE(serverCar.is_object());
  EXPECT_EQ(serverCar["mode"], "snap");
  EXPECT_LT(Distance(serverCar["position"], redStopped["position"]), 1);
  EXPECT_EQ(serverCar["driver"], redEntity);

  // Green joined later and still sees Red seated.
  json greenCar = CarNamed(s.Dump("green-joined"), car);
  ASSERT_TRUE(greenCar.is_object()) << s.Dump("green-joined")["vehicles"];
  EXPECT_EQ(greenCar["driver"], redEntity);
  EXPECT_TRUE(greenCar["seatedHere"].get<bool>()) << greenCar;

}

// The carcmd step `command` ten times, 0.1 s apart from `from` on.
void RepeatForASecond(std::vector<json>& steps, double from, const json& command) {
  for (int i = 0; i < 10; ++i) steps.push_back(Net(from + 0.1 * i, "carcmd", command));
}

TEST(CarsMultiplayer, ForgedSeatingAndACarFloodChangeNothingElse) {
  GameSession s;
  pid_t server = s.StartServer(14, {s.DumpStep(7, "server-forged"), s.DumpStep(10, "server-flood")});
  std::vector<json> redSteps = {Net(3, "car", {{"model", 1}}), s.DumpStep(5, "red-car"),
                                 Net(5.5, "carcmd", {{"cmd", "getin"}, {"target", "Blue"}}),
                                 Net(5.6, "carcmd", {{"cmd", "getin"}, {"name", "Player 999"}}),
                                 Net(5.9, "car", {{"model", 99}}),
                                 // Its own name, but from 60 m away.
                                 Net(6.0, "teleport", {{"position", {30, 0.1, -110}}}),
                                 Net(6.6, "carcmd", {{"cmd", "getin"}}), s.DumpStep(7, "red-forged"),
                                 Net(7.5, "car", {{"model", 3}, {"count", 25}}), s.DumpStep(10, "red-flood")};
  // Positions and rotations travel unreliably, and ENet's packet throttle drops a share of them
  // once the measured round trip grows, as it does on a loaded machine: each forged one is sent
  // every 0.1 s for a second, so one of them reaches the server.
  RepeatForASecond(redSteps, 5.5, {{"cmd", "position"}, {"nan", true}});
  RepeatForASecond(redSteps, 5.55, {{"cmd", "rotation"}, {"nan", true}});
  pid_t red = s.StartClient("Red", redSteps, 11);
  // Commands for Red's car, which Blue does not drive.
  std::vector<json> blueSteps = {s.DumpStep(5, "blue-before"),
                                 Net(5.5, "carcmd", {{"cmd", "getoff"}, {"entity", "Vehicle 3"}}),
                                 s.DumpStep(7, "blue-forged")};
  RepeatForASecond(blueSteps, 5.5, {{"cmd", "position"}, {"entity", "Vehicle 3"}, {"position", {0, 50, 0}}});
  pid_t blue = s.StartClient("Blue", blueSteps, 11);
  ASSERT_TRUE(s.WaitAll(30));
  for (pid_t p : {server, red, blue}) EXPECT_EQ(s.ExitCode(p), 0) << s.Log(p);

  json before = s.Dump("red-car");
  ASSERT_EQ(Cars(before).size(), 1u) << before["vehicles"];
  const std::string car = Cars(before)[0]["entity"];
  json forged = CarNamed(s.Dump("server-forged"), car);
  ASSERT_TRUE(forged.is_object()) << s.Dump("server-forged")["vehicles"];
  EXPECT_EQ(forged["driver"], nullptr) << "nobody was seated by another's name";
  EXPECT_LT(Distance(forged["position"], CarNamed(s.Dump("red-forged"), car)["position"]), 1)
      << "the NaN and Blue's position were not taken";
  EXPECT_EQ(Cars(s.Dump("server-forged")).size(), 1u) << "model 99 does not exist";
  json blueSelf = s.Dump("blue-forged")["player"];
  EXPECT_FALSE(blueSelf["inVehicle"].get<bool>());

  const std::string log = s.Log(server);
  EXPECT_NE(log.find("CmdGetInCar for \"" + EntityOf(before, "Blue") + "\""), std::string::npos) << log;
  EXPECT_NE(log.find("CmdGetInCar for \"Player 999\""), std::string::npos) << log;
  EXPECT_NE(log.find("not a number; dropped"), std::string::npos) << log;
  EXPECT_NE(log.find("not a rotation; dropped"), std::string::npos) << log;
  EXPECT_NE(log.find("no vehicle model 99"), std::string::npos) << log;
  EXPECT_NE(log.find(" m away, health 100); dropped"), std::string::npos) << log;
  EXPECT_NE(log.find("asks for cars too often; dropped"), std::string::npos) << log;
  // Blue's commands for Red's car never reach it.
  const std::string carId = std::to_string(Cars(before)[0]["netId"].get<int>());
  EXPECT_NE(log.find("Command CmdGetOffCar for entity " + carId + " from connection"), std::string::npos) << log;
  EXPECT_NE(log.find("Command CmdProvidePositionToServer for entity " + carId + " from connection"), std::string::npos)
      << log;

  // After 25 requests in one frame Red still holds one car, the newest model.
  json flood = s.Dump("server-flood");
  ASSERT_EQ(Cars(flood).size(), 1u) << flood["vehicles"];
  EXPECT_EQ(Cars(flood)[0]["template"], "PrefCar/Car_3");
  EXPECT_EQ(Cars(s.Dump("red-flood")).size(), 1u);
}

}  // namespace
}  // namespace itest

namespace itest {
namespace {

TEST(CarsMultiplayer, ARemoteCarConvergesUnderLossAndDelayOnTheUnreliableChannel) {
  GameSession s;
  const json bad = {{"loss", 0.1}, {"delayMs", 100}, {"seed", 5}};
  // The server and both clients each set the bad link at 0.5 s, before Red's first step at 3 s, so
  // the whole drive runs under loss and delay. The stop dumps come at 12.5 s, a second later than
  // in the test on a good link.
  pid_t server = s.StartServer(17, {Net(0.5, "link", bad), s.DumpStep(12.5, "server-stopped"), s.DumpStep(14.5, "server-dead")});
  std::vector<json> red = RedDrives(s, 12.5);
  // Goes in at the front because the script is kept in time order; the dump at 14.5 s is appended
  // for the same reason.
  red.insert(red.begin(), Net(0.5, "link", bad));
  red.push_back(s.DumpStep(14.5, "red-dead"));
  pid_t redPid = s.StartClient("Red", red, 15);
  // Once Red has stopped, Blue shoots him dead in his car.
  pid_t blue = s.StartClient("Blue",
                             {Net(0.5, "link", bad), s.DumpStep(12.5, "blue-stopped"),
                              Net(13, "shoot", {{"target", "Red"}, {"amount", 100}}), s.DumpStep(14.5, "blue-dead")},
                             15);
  // Blue shoots at 13 s, after the 12.5 s dumps, so the death cannot disturb the comparison of
  // positions. The dumps at 14.5 s leave 1.5 s for it to reach every peer.
  ASSERT_TRUE(s.WaitAll(40));
  for (pid_t p : {server, redPid, blue}) EXPECT_EQ(s.ExitCode(p), 0) << s.Log(p);

  std::vector<json> mine = Cars(s.Dump("red-stopped"));
  ASSERT_EQ(mine.size(), 1u);
  json blueCar = CarNamed(s.Dump("blue-stopped"), mine[0]["entity"]);
  ASSERT_TRUE(blueCar.is_object());
  EXPECT_GT(Distance(mine[0]["position"], s.Dump("red-seated")["vehicles"][0]["position"]), 5) << "Red drove";
  EXPECT_LT(Distance(blueCar["position"], mine[0]["position"]), 1) << blueCar << mine[0];

  // A driver shot dead falls out of his car on every peer.
  const std::string car = mine[0]["entity"];
  // Health and inVehicle are read from Red's own dump; the loop then checks on all three peers
  // that the car is still there and its seat is empty.
  json dead = s.Dump("red-dead");
  EXPECT_EQ(PlayerIn(dead, "Red")["health"], 0);
  EXPECT_FALSE(dead["player"]["inVehicle"].get<bool>());
  for (const char* d : {"red-dead", "blue-dead", "server-dead"}) {
    json c = CarNamed(s.Dump(d), car);
    ASSERT_TRUE(c.is_object()) << d;
    EXPECT_EQ(c["driver"], nullptr) << d;
    EXPECT_FALSE(c["seatedHere"].get<bool>()) << d;
  }
}

}  // namespace
}  // namespace itest
