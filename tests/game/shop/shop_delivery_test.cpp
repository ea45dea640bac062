// Delivering a bought car in a joined game: a real dedicated server and two real headless clients
// on 127.0.0.1. Red buys a car in the shop and has it delivered twice; Blue stands beside Red.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game_session.h"

namespace itest {
namespace {

json Press(double at, const std::string& object) { return {{"at", at}, {"press", object}}; }

// Every dump the test reads, checked once: a missing or unreadable one fails with its name.
std::map<std::string, json> LoadDumps(const GameSession& s, const std::vector<std::string>& names) {
  std::map<std::string, json> out;
  for (const std::string& n : names) {
    json d = s.Dump(n);
    EXPECT_TRUE(d.is_object()) << n << " is missing or unreadable";
    out[n] = d.is_object() ? d : json::object();
  }
  return out;
}

json OnlyVehicle(const json& dump) {
  if (!dump.is_object() || !dump["vehicles"].is_array() || dump["vehicles"].size() != 1) return nullptr;
  return dump["vehicles"][0];
}

TEST(ShopDelivery, ADeliveredCarAppearsBesideItsOwnerEverywhereAndReplacesTheFirstWithoutHarm) {
  GameSession s;
  const double first = 8, end = 18.5;  // the second delivery is at 8.5; the end 10 s after it
  pid_t server = s.StartServer(end + 2, {s.DumpStep(first, "server-first"), s.DumpStep(end, "server-end")});
  pid_t red = s.StartClient("Red",
                            {{{"at", 0}, {"prefs", {{"playerMoney", 20000}}}}, Press(3.5, "ButtonShop"),
                             Press(4, "ButtonTypeObject_5"), Press(5.5, "ButtonUse"), s.DumpStep(5.8, "red-bought"),
                             Press(6, "ButtonUse"), s.DumpStep(first, "red-first"), Press(8.5, "ButtonUse"),
                             s.DumpStep(end, "red-end")},
                            end + 0.5);
  pid_t blue = s.StartClient("Blue", {s.DumpStep(first, "blue-first"), s.DumpStep(end, "blue-end")}, end + 0.5);
  ASSERT_TRUE(s.WaitAll(60));
  ASSERT_EQ(s.ExitCode(red), 0) << s.Log(red);
  ASSERT_EQ(s.ExitCode(blue), 0) << s.Log(blue);

  std::map<std::string, json> d = LoadDumps(s, {"red-bought", "red-first", "red-end", "blue-first", "blue-end",
                                                "server-first", "server-end"});
  ASSERT_FALSE(::testing::Test::HasFailure()) << s.Log(server) << s.Log(red) << s.Log(blue);
  const json& bought = d["red-bought"];
  EXPECT_EQ(bought["shop"]["selected"], "CellCar_1");
  EXPECT_EQ(bought["shop"]["action"], "deliver");
  EXPECT_EQ(bought["shop"]["price"], "$ 80");  // 2000 / 25
  EXPECT_EQ(bought["prefs"]["vehiclePurchased_1"], 1);

  const json& redEnd = d["red-end"];
  EXPECT_EQ(redEnd["prefs"]["playerMoney"], 20000 - 2000 - 2 * 80);

  // The first car on every peer, then the second in its place, beside Red everywhere.
  std::string firstCar, secondCar;
  for (const char* peer : {"server", "red", "blue"}) {
    const std::string p(peer);
    json a = OnlyVehicle(d[p + "-first"]);
    json b = OnlyVehicle(d[p + "-end"]);
    ASSERT_TRUE(a.is_object()) << p << ": " << d[p + "-first"]["vehicles"];
    ASSERT_TRUE(b.is_object()) << p << ": " << d[p + "-end"]["vehicles"];
    if (firstCar.empty()) firstCar = a["entity"], secondCar = b["entity"];
    EXPECT_EQ(a["entity"], firstCar) << p;
    EXPECT_EQ(b["entity"], secondCar) << p;
    EXPECT_EQ(b["template"], "PrefCar/Car_1") << p;
    json owner = PlayerIn(d[p + "-end"], "Red");
    ASSERT_TRUE(owner.is_object()) << p;
    EXPECT_LT(Distance(b["position"], owner["position"]), 5) << p << " " << b["position"] << " " << owner["position"];
    // Nobody was hurt by the first car's going.
    for (const char* name : {"Red", "Blue"}) {
      json pl = PlayerIn(d[p + "-end"], name);
      ASSERT_TRUE(pl.is_object()) << p << " " << name;
      EXPECT_EQ(pl["health"], 100) << p << " " << name;
    }
    EXPECT_EQ(b["health"], 200) << p;  // the new car is whole: Car_1's armour
  }
  EXPECT_NE(firstCar, secondCar);
  EXPECT_EQ(redEnd["shop"]["spawnVehicle"], secondCar);
}

}  // namespace
}  // namespace itest
