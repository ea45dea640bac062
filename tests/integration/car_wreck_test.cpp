// A car shot to pieces over the network: a dedicated server and two headless clients on
// 127.0.0.1. Red drives its car, Blue shoots it until its health is 0; every process then shows the
// wreck and Red dead, and 10 s later the car is gone from all of them.
#include <gtest/gtest.h>

#include "game_session.h"

namespace itest {
namespace {

TEST(CarWreck, ShotToZeroTheCarExplodesKillsItsDriverAndIsGoneTenSecondsLater) {
  GameSession s;
  s.StartServer(26, {s.DumpStep(12, "server-wreck"), s.DumpStep(24, "server-gone")});
  pid_t red = s.StartClient(
      "Red",
      {Net(1.5, "teleport", {{"position", {88, 0.1, -140}}}), Net(2, "car", {{"model", 1}}),
       At(3.1, {{"joystick", "MoveJoystick"}, {"x", 1}, {"y", 0}}),
       At(3.4, {{"joystick", "MoveJoystick"}, {"x", 0}, {"y", 0}}), At(4.3, {{"press", "ButtonVehicleUse"}}),
       At(4.8, {{"key", "W"}, {"down", true}}), At(6, {{"key", "W"}, {"down", false}}), s.DumpStep(7.5, "red-driving"),
       s.DumpStep(12, "red-wreck"), s.DumpStep(24, "red-gone")},
      24.5);
  std::vector<json> blue = {s.DumpStep(7.5, "blue-driving")};
  for (double t = 8; t < 9.5; t += 0.25) blue.push_back(Net(t, "shootcar", {{"of", "Red"}, {"amount", 90}}));
  blue.push_back(s.DumpStep(12, "blue-wreck"));
  blue.push_back(s.DumpStep(24, "blue-gone"));
  pid_t bluePid = s.StartClient("Blue", blue, 24.5);
  ASSERT_TRUE(s.WaitAll(60));
  ASSERT_EQ(s.ExitCode(red), 0) << s.Log(red);
  ASSERT_EQ(s.ExitCode(bluePid), 0) << s.Log(bluePid);

  json driving = s.Dump("blue-driving");
  ASSERT_TRUE(driving.is_object());
  ASSERT_EQ(driving["vehicles"].size(), 1u) << driving["vehicles"];
  EXPECT_FALSE(driving["vehicles"][0]["destroyed"].get<bool>());
  EXPECT_EQ(driving["vehicles"][0]["wheelsAttached"], 4);
  // Blue hears Red's car through the car's own engine source and watches a front and a back
  // wheel for the skid sound; Red's own car has none of that, nor has the server's copy.
  EXPECT_TRUE(driving["vehicles"][0]["engineSound"].is_object()) << driving["vehicles"][0];
  EXPECT_EQ(driving["vehicles"][0]["skidWheels"], 2);
  EXPECT_EQ(s.Dump("red-driving")["vehicles"][0]["engineSound"], nullptr);

  for (const char* name : {"server-wreck", "red-wreck", "blue-wreck"}) {
    json d = s.Dump(name);
    ASSERT_TRUE(d.is_object()) << name;
    ASSERT_EQ(d["vehicles"].size(), 1u) << name << ": " << d["vehicles"];
    const json& car = d["vehicles"][0];
    EXPECT_EQ(car["health"], 0) << name;
    EXPECT_TRUE(car["destroyed"].get<bool>()) << name;
    EXPECT_EQ(car["driver"], nullptr) << name << ": the driver is off the seat";
    EXPECT_EQ(HealthOf(d, "Red"), 0) << name << ": the driver died with the car";
    EXPECT_GT(HealthOf(d, "Blue"), 0) << name;
    if (std::string(name) != "server-wreck") {
      // The wheels are torn off, the body burns and smokes on every screen.
      EXPECT_EQ(car["wheelsAttached"], 0) << name;
      EXPECT_TRUE(car["smoke"].get<bool>()) << name;
      EXPECT_EQ(car["material"], "Materials/CrashMetal") << name;
    }
  }
  EXPECT_FALSE(s.Dump("red-wreck")["player"]["inVehicle"].get<bool>());

  for (const char* name : {"server-gone", "red-gone", "blue-gone"}) {
    json d = s.Dump(name);
    ASSERT_TRUE(d.is_object()) << name;
    EXPECT_TRUE(d["vehicles"].empty()) << name << ": " << d["vehicles"];
  }
}

}  // namespace
}  // namespace itest
