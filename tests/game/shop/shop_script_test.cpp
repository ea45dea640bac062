// The shop played by the real program: the offline game with a known "playerMoney", the shop
// opened and driven by its buttons' object names (ButtonShop, ButtonTypeObject_<c>, Cell..., ButtonUse),
// and the dumps' "shop" and "prefs" sections checked afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The game opens the shop at 4 s (the offline game's player is up by then).
constexpr double kOpen = 4.0;

class ShopRun {
 public:
  explicit ShopRun(const std::string& name) {
    dir_ = fs::temp_directory_path() / ("shop-script-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~ShopRun() {
    if (!::testing::Test::HasFailure()) fs::remove_all(dir_);
  }

  // Plays the steps (after `prefs` at 0 and the shop opened at kOpen) until `quitAt`; true on exit 0.
  bool Play(const json& prefs, std::vector<json> steps, double quitAt, const std::string& log = "run.log") {
    json script = {{"seed", 5}, {"steps", json::array()}};
    if (!prefs.is_null()) script["steps"].push_back({{"at", 0}, {"prefs", prefs}});
    script["steps"].push_back({{"at", kOpen}, {"press", "ButtonShop"}});
    for (json& s : steps) script["steps"].push_back(s);
    script["steps"].push_back({{"at", quitAt}, {"quit", true}});
    std::ofstream(dir_ / "script.json") << script.dump(1);
    std::string cmd = "cd " + dir_.string() + " && " + GAME_BIN +
                      " --headless --frame-time 0.02 --data-dir data --offline Tester --max-seconds " +
                      std::to_string(quitAt + 10) + " --script script.json >" + log + " 2>&1";
    return std::system(cmd.c_str()) == 0;
  }

  json Dump(const std::string& name) const {
    std::ifstream in(dir_ / (name + ".json"));
    if (!in) return nullptr;
    return json::parse(in, nullptr, false);
  }
  std::string Log(const std::string& name = "run.log") const {
    std::ifstream in(dir_ / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir() const { return dir_; }

 private:
  fs::path dir_;
};

json Press(double at, const std::string& object) { return {{"at", at}, {"press", object}}; }
json DumpAt(double at, const std::string& name) { return {{"at", at}, {"dump", name + ".json"}}; }

int Pref(const json& dump, const std::string& key) {
  const json& p = dump["prefs"];
  return p.contains(key) && p[key].is_number_integer() ? p[key].get<int>() : 0;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Buying the first pistol (price 500), choosing it, ammunition at 500 / 20 = 25, and the character
// carrying it after the shop closes.
TEST(ShopScript, PistolIsBoughtChosenStockedAndCarried) {
  ShopRun run("pistol");
  ASSERT_TRUE(run.Play({{"playerMoney", 1000}},
                       {DumpAt(5.5, "open"), Press(5.6, "ButtonUse"), DumpAt(6, "bought"), Press(6.1, "ButtonUse"),
                        DumpAt(6.5, "chosen"), Press(6.6, "ButtonUse"), DumpAt(7, "stocked"),
                        Press(7.1, "ButtonCloseShop"), Press(7.5, "ButtonSelectWeapon"), DumpAt(8.5, "carried")},
                       9))
      << run.Log();

  json open = run.Dump("open");
  ASSERT_TRUE(open.is_object()) << run.Log();
  const json& s0 = open["shop"];
  EXPECT_EQ(s0["open"], true);
  EXPECT_EQ(s0["camera"], true);
  EXPECT_EQ(s0["selected"], "CellWeapon_0_1");
  EXPECT_EQ(s0["action"], "buy");
  EXPECT_EQ(s0["price"], "$ 500");
  EXPECT_EQ(s0["stock"], nullptr);
  EXPECT_EQ(s0["model"], "Shop_weapon_0_1");
  EXPECT_EQ(s0["figures"], json({"18", "17", "0.3"}));
  EXPECT_NEAR(s0["bars"][0].get<double>(), 18.0 / 130, 1e-5);
  EXPECT_NEAR(s0["bars"][1].get<double>(), 17.0 / 100, 1e-5);
  EXPECT_NEAR(s0["bars"][2].get<double>(), 0.04 / 0.3, 1e-5);
  EXPECT_EQ(s0["cells"][0]["icon"], "#000000FF");  // not bought: black
  EXPECT_EQ(open["interface"]["hud"]["panels"]["PanelPlayerControll"], false);

  json bought = run.Dump("bought");
  EXPECT_EQ(Pref(bought, "playerMoney"), 500);
  EXPECT_EQ(Pref(bought, "weaponsPurchased_01"), 1);
  EXPECT_EQ(bought["shop"]["action"], "choose");  // not offered again
  EXPECT_EQ(bought["shop"]["price"], nullptr);
  EXPECT_EQ(bought["shop"]["lastSound"], "Sound/Shop/SndBuyItem");
  EXPECT_EQ(bought["shop"]["cells"][0]["icon"], "#FFFFFFFF");
  EXPECT_EQ(bought["shop"]["selected"], "CellWeapon_0_1");  // the recolouring keeps the selection
  EXPECT_EQ(Pref(bought, "weapons_bought_1"), 0);            // buying does not make it carried

  json chosen = run.Dump("chosen");
  EXPECT_EQ(Pref(chosen, "weapons_bought_1"), 1);
  EXPECT_EQ(Pref(chosen, "playerMoney"), 500);
  EXPECT_EQ(chosen["shop"]["action"], "ammunition");
  EXPECT_EQ(chosen["shop"]["button"], "Ammo +50");
  EXPECT_EQ(chosen["shop"]["price"], "$ 25");
  EXPECT_EQ(chosen["shop"]["stock"], "0/170");

  json stocked = run.Dump("stocked");
  EXPECT_EQ(Pref(stocked, "playerMoney"), 475);
  EXPECT_EQ(Pref(stocked, "weapon_total_rounds_01"), 50);
  EXPECT_EQ(stocked["shop"]["stock"], "50/170");

  json carried = run.Dump("carried");
  EXPECT_EQ(carried["shop"]["open"], false);
  EXPECT_EQ(carried["shop"]["camera"], false);
  EXPECT_EQ(carried["interface"]["hud"]["panels"]["PanelPlayerControll"], true);
  EXPECT_EQ(carried["player"]["IDWeapon"], 1);
  EXPECT_EQ(carried["player"]["IdTypeGun"], 0);
  EXPECT_EQ(carried["player"]["IdGun"], 1);
}

// Ammunition stops at the weapon's maximum stock; a launcher of maximum 10 sells " +10" at 15000 / 20.
TEST(ShopScript, AmmunitionStopsAtTheMaximumStock) {
  ShopRun run("ammo");
  json prefs = {{"playerMoney", 2000},          {"weaponsPurchased_01", 1}, {"weapons_bought_1", 1},
                {"weapon_total_rounds_01", 140}, {"weaponsPurchased_41", 1}, {"weapons_bought_5", 41}};
  ASSERT_TRUE(run.Play(prefs,
                       {Press(5.5, "ButtonUse"), DumpAt(5.8, "full"), Press(5.9, "ButtonUse"), DumpAt(6.2, "again"),
                        Press(6.3, "ButtonTypeObject_4"), DumpAt(7.5, "launcher"), Press(7.6, "ButtonUse"),
                        DumpAt(8, "launcherFull")},
                       8.5))
      << run.Log();
  json full = run.Dump("full");
  EXPECT_EQ(Pref(full, "weapon_total_rounds_01"), 170);  // 140 + 50 capped at 170
  EXPECT_EQ(Pref(full, "playerMoney"), 1975);
  EXPECT_EQ(full["shop"]["action"], "maximum");
  EXPECT_EQ(full["shop"]["button"], "Maximum");
  EXPECT_EQ(full["shop"]["price"], nullptr);
  EXPECT_EQ(full["shop"]["stock"], "170/170");
  json again = run.Dump("again");
  EXPECT_EQ(Pref(again, "playerMoney"), 1975);  // the maximum sells nothing
  EXPECT_EQ(Pref(again, "weapon_total_rounds_01"), 170);

  json launcher = run.Dump("launcher");
  EXPECT_EQ(launcher["shop"]["selected"], "CellWeapon_4_1");
  EXPECT_EQ(launcher["shop"]["button"], "Ammo +10");
  EXPECT_EQ(launcher["shop"]["price"], "$ 750");
  json launcherFull = run.Dump("launcherFull");
  EXPECT_EQ(Pref(launcherFull, "weapon_total_rounds_41"), 10);
  EXPECT_EQ(Pref(launcherFull, "playerMoney"), 1975 - 750);
  EXPECT_EQ(launcherFull["shop"]["action"], "maximum");
}

// Too little money: nothing is written, the refusal sound and money-text animation play, and the
// log has the line; a balance exactly equal to a price buys and leaves 0.
TEST(ShopScript, ShortMoneyChangesNothingAndShowsTheRefusal) {
  ShopRun run("short");
  ASSERT_TRUE(run.Play({{"playerMoney", 499}},
                       {Press(5.5, "ButtonUse"), DumpAt(5.6, "refused"), {{"at", 6}, {"prefs", {{"playerMoney", 500}}}},
                        Press(6.1, "ButtonUse"), DumpAt(6.4, "exact")},
                       7))
      << run.Log();
  json refused = run.Dump("refused");
  EXPECT_EQ(Pref(refused, "playerMoney"), 499);
  EXPECT_EQ(Pref(refused, "weaponsPurchased_01"), 0);
  EXPECT_EQ(refused["shop"]["action"], "buy");
  EXPECT_EQ(refused["shop"]["refusals"], 1);
  EXPECT_EQ(refused["shop"]["lastSound"], "Sound/Shop/SndNoMoney");
  EXPECT_EQ(refused["shop"]["moneyTextState"], "TextMoney");
  EXPECT_EQ(Count(run.Log(), "=== Недостаточно денег! ==="), 1u);
  json exact = run.Dump("exact");
  EXPECT_EQ(Pref(exact, "playerMoney"), 0);
  EXPECT_EQ(Pref(exact, "weaponsPurchased_01"), 1);
}

// The medicine kit (price 300, at most 5): two more from 3, then the maximum sells nothing.
TEST(ShopScript, MedicineKitStopsAtItsMaximum) {
  ShopRun run("kit");
  ASSERT_TRUE(run.Play({{"playerMoney", 5000}, {"ItemPurchased_1", 3}},
                       {Press(5, "ButtonTypeObject_6"), DumpAt(6.5, "kit"), Press(6.6, "ButtonUse"),
                        Press(6.8, "ButtonUse"), DumpAt(7, "full"), Press(7.1, "ButtonUse"), DumpAt(7.4, "after")},
                       8))
      << run.Log();
  json kit = run.Dump("kit");
  EXPECT_EQ(kit["shop"]["selected"], "CellItem_1");
  EXPECT_EQ(kit["shop"]["model"], "Item_1");
  EXPECT_EQ(kit["shop"]["figuresShown"], false);
  EXPECT_EQ(kit["shop"]["stock"], "3/5");
  EXPECT_EQ(kit["shop"]["price"], "$ 300");
  json full = run.Dump("full");
  EXPECT_EQ(Pref(full, "ItemPurchased_1"), 5);
  EXPECT_EQ(Pref(full, "playerMoney"), 4400);
  EXPECT_EQ(full["shop"]["action"], "maximum");
  EXPECT_EQ(full["shop"]["stock"], "5/5");
  json after = run.Dump("after");
  EXPECT_EQ(Pref(after, "ItemPurchased_1"), 5);
  EXPECT_EQ(Pref(after, "playerMoney"), 4400);
}

// What was bought is in the saved preferences: a second run on the same data folder shows it.
TEST(ShopScript, PurchasesSurviveARestart) {
  ShopRun run("restart");
  ASSERT_TRUE(run.Play({{"playerMoney", 1000}},
                       {Press(5.5, "ButtonUse"), Press(5.8, "ButtonUse"), Press(6.1, "ButtonUse"),
                        Press(6.4, "ButtonTypeObject_6"), Press(7.5, "ButtonUse"), DumpAt(7.8, "first")},
                       8, "first.log"))
      << run.Log("first.log");
  ASSERT_EQ(Pref(run.Dump("first"), "playerMoney"), 1000 - 500 - 25 - 300) << run.Log("first.log");
  ASSERT_TRUE(run.Play(nullptr, {DumpAt(5.5, "second"), Press(5.6, "ButtonTypeObject_6"), DumpAt(7, "secondKit")}, 7.5,
                       "second.log"))
      << run.Log("second.log");
  json second = run.Dump("second");
  EXPECT_EQ(Pref(second, "playerMoney"), 175);
  EXPECT_EQ(second["shop"]["action"], "ammunition");
  EXPECT_EQ(second["shop"]["stock"], "50/170");
  EXPECT_EQ(second["shop"]["cells"][0]["icon"], "#FFFFFFFF");
  EXPECT_EQ(second["shop"]["cells"][1]["icon"], "#000000FF");
  EXPECT_EQ(run.Dump("secondKit")["shop"]["stock"], "1/5");
}

// Saved values the shop cannot sell from: a stock above the maximum and a kit count above MaxItem
// are lowered with one log line each, a negative balance buys nothing, a bought flag of a pistol
// that does not exist is never read. The program runs on.
TEST(ShopScript, BadSavedValuesAreClampedOrRefusedNeverSoldForFree) {
  ShopRun run("bad");
  json prefs = {{"playerMoney", -500},        {"weaponsPurchased_01", 1}, {"weapons_bought_1", 1},
                {"weapon_total_rounds_01", 9999}, {"weaponsPurchased_09", 1}, {"weapons_bought_2", 19},
                {"ItemPurchased_1", 99},      {"vehiclePurchased_7", 1},  {"vehiclePurchased_2", 2}};
  ASSERT_TRUE(run.Play(prefs,
                       {DumpAt(5.5, "open"), Press(5.6, "ButtonUse"), Press(5.7, "CellWeapon_0_2"),
                        DumpAt(6.5, "second"), Press(6.6, "ButtonUse"), DumpAt(6.8, "refused"),
                        Press(6.9, "ButtonTypeObject_6"), DumpAt(8, "kit"), Press(8.1, "ButtonUse"), DumpAt(8.3, "kitAfter"),
                        Press(8.4, "ButtonTypeObject_5"), Press(9.5, "CellCar_2"), DumpAt(10.5, "car2")},
                       11))
      << run.Log();
  std::string log = run.Log();
  EXPECT_EQ(Count(log, "shop: saved \"weapon_total_rounds_01\" was 9999, set to 170"), 1u) << log;
  EXPECT_EQ(Count(log, "shop: saved \"ItemPurchased_1\" was 99, set to 5"), 1u) << log;
  json open = run.Dump("open");
  ASSERT_TRUE(open.is_object()) << log;
  EXPECT_EQ(open["shop"]["stock"], "170/170");
  EXPECT_EQ(open["shop"]["action"], "maximum");
  EXPECT_EQ(open["shop"]["catalogue"][0], 7);  // no pistol 9 appeared
  EXPECT_EQ(open["shop"]["catalogue"][5], 4);  // nor a car 7
  json second = run.Dump("second");
  EXPECT_EQ(second["shop"]["selected"], "CellWeapon_0_2");
  EXPECT_EQ(second["shop"]["action"], "buy");
  json refused = run.Dump("refused");
  EXPECT_EQ(Pref(refused, "playerMoney"), -500);
  EXPECT_EQ(Pref(refused, "weaponsPurchased_02"), 0);
  EXPECT_EQ(refused["shop"]["refusals"], 1);
  json kit = run.Dump("kit");
  EXPECT_EQ(kit["shop"]["stock"], "5/5");
  EXPECT_EQ(kit["shop"]["action"], "maximum");
  EXPECT_EQ(Pref(run.Dump("kitAfter"), "playerMoney"), -500);
  // A bought flag of 2 is not 1: car 2 is offered for its price, never delivered for free.
  json car = run.Dump("car2");
  EXPECT_EQ(car["shop"]["selected"], "CellCar_2");
  EXPECT_EQ(car["shop"]["action"], "buy");
  EXPECT_EQ(car["shop"]["price"], "$ 5000");
}

bool ObjectActive(const json& dump, const std::string& name) {
  for (const json& o : dump["objects"]) {
    if (o.value("name", "") == name) return o.value("active", false);
  }
  return false;
}

// A bought kit makes the character look at its medicine button again: it stays hidden at full
// health and shows at 60.
TEST(ShopScript, BuyingAKitRefreshesTheMedicineButton) {
  struct Case {
    const char* name;
    int damage;
    bool shown;
  } cases[] = {{"full", 0, false}, {"hurt", 40, true}};
  for (const Case& c : cases) {
    ShopRun run(std::string("medicine-") + c.name);
    std::vector<json> steps = {Press(4.5, "ButtonTypeObject_6"), DumpAt(5.9, "before"), Press(6, "ButtonUse"),
                               Press(6.2, "ButtonCloseShop"), DumpAt(6.6, "after")};
    if (c.damage > 0) steps.push_back({{"at", 3}, {"damage", c.damage}});
    ASSERT_TRUE(run.Play({{"playerMoney", 1000}}, steps, 7)) << run.Log();
    json before = run.Dump("before"), after = run.Dump("after");
    ASSERT_TRUE(after.is_object()) << run.Log();
    EXPECT_EQ(Pref(after, "ItemPurchased_1"), 1) << c.name;
    EXPECT_EQ(after["interface"]["hud"]["healthText"], std::to_string(100 - c.damage)) << c.name;
    EXPECT_EQ(ObjectActive(after, "ButtonMedicine"), c.shown) << c.name;
  }
}

// A car (Car_1, price 2000) bought and delivered twice: the balance is start - price - 2 x 80 and
// 10 s after the second delivery the world holds exactly one car, the second, beside the player.
TEST(ShopScript, CarBoughtAndDeliveredTwiceLeavesOneCar) {
  ShopRun run("car");
  ASSERT_TRUE(run.Play({{"playerMoney", 20000}},
                       {Press(4.5, "ButtonTypeObject_5"), DumpAt(6, "car"), Press(6.1, "ButtonUse"), DumpAt(6.3, "bought"),
                        Press(6.4, "ButtonUse"), DumpAt(8, "first"), Press(8.1, "ButtonUse"), DumpAt(18.1, "later")},
                       18.5))
      << run.Log();
  json car = run.Dump("car");
  EXPECT_EQ(car["shop"]["selected"], "CellCar_1");
  EXPECT_EQ(car["shop"]["model"], "Shop_Car_1");
  EXPECT_EQ(car["shop"]["action"], "buy");
  EXPECT_EQ(car["shop"]["price"], "$ 2000");
  EXPECT_EQ(car["shop"]["buttonShown"], true);
  EXPECT_EQ(car["shop"]["cells"][0]["icon"], "#000000FF");
  json bought = run.Dump("bought");
  EXPECT_EQ(Pref(bought, "vehiclePurchased_1"), 1);
  EXPECT_EQ(bought["shop"]["action"], "deliver");
  EXPECT_EQ(bought["shop"]["price"], "$ 80");
  EXPECT_EQ(bought["shop"]["cells"][0]["icon"], "#FFFFFFFF");
  json first = run.Dump("first");
  ASSERT_EQ(first["vehicles"].size(), 1u) << first["vehicles"];
  json later = run.Dump("later");
  EXPECT_EQ(Pref(later, "playerMoney"), 20000 - 2000 - 2 * 80);
  ASSERT_EQ(later["vehicles"].size(), 1u) << later["vehicles"];
  EXPECT_NE(later["vehicles"][0]["entity"], first["vehicles"][0]["entity"]);
  EXPECT_EQ(later["shop"]["spawnVehicle"], later["vehicles"][0]["entity"]);
  const json& at = later["vehicles"][0]["position"];
  const json& me = later["player"]["position"];
  double dx = at[0].get<double>() - me[0].get<double>(), dz = at[2].get<double>() - me[2].get<double>();
  EXPECT_LT(dx * dx + dz * dz, 5.0 * 5.0) << at << " " << me;
}

// A delivery with too little money is refused like a purchase, with its own log line.
TEST(ShopScript, DeliveryWithShortMoneyIsRefused) {
  ShopRun run("carshort");
  ASSERT_TRUE(run.Play({{"playerMoney", 2050}},
                       {Press(4.5, "ButtonTypeObject_5"), Press(6, "ButtonUse"), Press(6.2, "ButtonUse"),
                        DumpAt(6.4, "refused")},
                       8))
      << run.Log();
  json refused = run.Dump("refused");
  EXPECT_EQ(Pref(refused, "playerMoney"), 50);
  EXPECT_EQ(Pref(refused, "vehiclePurchased_1"), 1);
  EXPECT_EQ(refused["shop"]["refusals"], 1);
  EXPECT_EQ(refused["shop"]["moneyTextState"], "TextMoney");
  EXPECT_TRUE(refused["vehicles"].empty()) << refused["vehicles"];
  EXPECT_EQ(Count(run.Log(), "=== Недостаточно денег для доставки! ==="), 1u);
}

}  // namespace
