// Cars in the offline game as a real process: a car made for the player, walked to, entered,
// driven with the keys, left, tipped onto its roof and reset.
#include <gtest/gtest.h>

#include "game_session.h"

namespace itest {
namespace {

json OnlyVehicle(const json& dump) {
  if (!dump.is_object() || !dump["vehicles"].is_array() || dump["vehicles"].size() != 1) return nullptr;
  return dump["vehicles"][0];
}

TEST(CarsOffline, CreateWalkGetInDriveGetOutAndResetFromTheRoof) {
  GameSession s;
  pid_t red = s.StartOffline(
      "Red",
      {Net(1.5, "teleport", {{"position", {88, 0.1, -140}}}), Net(2, "car", {{"model", 2}}), s.DumpStep(3, "made"),
       At(3.1, {{"joystick", "MoveJoystick"}, {"x", 1}, {"y", 0}}),
       At(3.4, {{"joystick", "MoveJoystick"}, {"x", 0}, {"y", 0}}), s.DumpStep(4.5, "near"),
       At(4.6, {{"press", "ButtonVehicleUse"}}), s.DumpStep(5, "seated"), At(5.1, {{"key", "W"}, {"down", true}}),
       s.DumpStep(8.1, "drove"), At(8.1, {{"key", "W"}, {"down", false}}), At(10, {{"press", "ButtonVehicleUse"}}),
       s.DumpStep(10.5, "out"), Net(11, "flipcar"), s.DumpStep(13, "roof"), Net(13.1, "resetcar"), s.DumpStep(15, "reset")},
      15.5);
  ASSERT_TRUE(s.WaitAll(40));
  ASSERT_EQ(s.ExitCode(red), 0) << s.Log(red);

  json made = OnlyVehicle(s.Dump("made"));
  ASSERT_TRUE(made.is_object()) << s.Dump("made");
  EXPECT_EQ(made["template"], "PrefCar/Car_2");
  EXPECT_TRUE(made["driven"].get<bool>()) << "the offline device drives every car";
  EXPECT_EQ(made["ControlMode"], "Off");
  EXPECT_EQ(made["driver"], nullptr);
  EXPECT_EQ(made["health"], 300);
  EXPECT_EQ(made["wheelsAttached"], 4);
  // Beside the player: 3 m along x.
  EXPECT_NEAR(made["position"][0].get<double>(), 91, 0.2);

  json seated = s.Dump("seated");
  EXPECT_TRUE(seated["player"]["inVehicle"].get<bool>()) << seated["player"];
  json car = OnlyVehicle(seated);
  EXPECT_EQ(car["driver"], seated["players"][0]["entity"]);
  EXPECT_EQ(car["ControlMode"], "On");
  // The driver's own body does not shove the car it sits in.
  EXPECT_LT(Distance(car["position"], OnlyVehicle(s.Dump("near"))["position"]), 0.05) << car;
  EXPECT_GT(car["up"][1].get<double>(), 0.999) << car;

  json drove = s.Dump("drove");
  json moved = OnlyVehicle(drove);
  EXPECT_GT(Distance(moved["position"], car["position"]), 10) << moved;
  EXPECT_GT(std::stoi(drove["ui"]["texts"].value("TextVehicleSpeed", "0")), 0);
  EXPECT_TRUE(drove["player"]["inVehicle"].get<bool>());
  EXPECT_LT(Distance(drove["player"]["position"], moved["position"]), 1.5) << "the driver rides along";

  // Out 1.5 m to the car's left of the seat, on foot.
  json out = s.Dump("out");
  EXPECT_FALSE(out["player"]["inVehicle"].get<bool>());
  json parked = OnlyVehicle(out);
  EXPECT_EQ(parked["driver"], nullptr);
  EXPECT_EQ(parked["ControlMode"], "Off");
  const double dx = out["player"]["position"][0].get<double>() - parked["position"][0].get<double>();
  EXPECT_NEAR(dx, -0.4 - 1.5, 0.3) << "seat 0.4 m left of the middle, then 1.5 m further";

  EXPECT_LT(OnlyVehicle(s.Dump("roof"))["up"][1].get<double>(), -0.9) << "lies on its roof";
  json reset = OnlyVehicle(s.Dump("reset"));
  EXPECT_GT(reset["up"][1].get<double>(), 0.95) << "back on its wheels";
  EXPECT_LT(Distance(reset["position"], parked["position"]), 1.5);
}

}  // namespace
}  // namespace itest
