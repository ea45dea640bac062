// The offline game played headless by a script: walk, jump, crouch, select a weapon, fire until
// the magazine is empty and reloaded, punch; the dumps are checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the game as a separate process in a directory of its own. The script goes in as a file and
// the results come back as dump files, so the test sees nothing of the game but its exit status
// and its output.
class PersonScript : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's files. Anything
    // left under the same name is cleared first, so an old dump cannot be taken for a new one.
    dir_ = fs::path(::testing::TempDir()) / ("person_script_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  int Run(const json& script) {
    // The stream is a temporary, so the script is written out and closed at the end of this
    // statement, before the game is started.
    std::ofstream(dir_ / "script.json") << script.dump(1);
    // Changing into the directory first makes the script, the data directory, the dumps and the
    // log, all given as relative paths, land there. The time limit of 120 s turns a hang into a
    // failing status.
    std::string cmd = std::string("cd '") + dir_.string() + "' && timeout 120 '" + GAME_BIN +
                      "' --headless --offline Red --script script.json --data-dir data > log.txt 2>&1";
    return std::system(cmd.c_str());
  }
  // A missing file gives a null value and a malformed one a discarded value, with no exception
  // from either. Reading "player" from null gives null again, which the is_object check in the
  // test catches.
  json Dump(const std::string& name) {
    std::ifstream in(dir_ / name);
    if (!in) return json();
    return json::parse(in, nullptr, false);
  }

  fs::path dir_;
};

TEST_F(PersonScript, WalksJumpsCrouchesFiresReloadsAndPunches) {
  // Times are in seconds. Weapon 31 with a stock of 60 is owned from the start, in slot 4. Crouch
  // is pressed twice because it toggles. The trigger is held from 6.1 to 10.1 to empty the
  // magazine, and by 14.0 the reload must be done. Since no other slot is filled, the next press
  // of the weapon button leads back to the fists for the punch.
  json steps = json::array({
      {{"at", 0}, {"prefs", {{"weapons_bought_4", 31}, {"weapon_total_rounds_31", 60}}}},
      {{"at", 1.0}, {"dump", "start.json"}},
      {{"at", 1.5}, {"joystick", "MoveJoystick"}, {"x", 0}, {"y", 1}},
      {{"at", 3.0}, {"joystick", "MoveJoystick"}, {"x", 0}, {"y", 0}},
      {{"at", 3.5}, {"press", "ButtonJump"}},
      {{"at", 3.6}, {"dump", "jump.json"}},
      {{"at", 4.5}, {"press", "ButtonCrouch"}},
      {{"at", 4.7}, {"dump", "crouch.json"}},
      {{"at", 5.0}, {"press", "ButtonCrouch"}},
      {{"at", 5.5}, {"press", "ButtonSelectWeapon"}},
      {{"at", 6.0}, {"dump", "weapon.json"}},
      {{"at", 6.1}, {"hold", "ButtonPunch"}},
      {{"at", 10.0}, {"dump", "empty.json"}},
      {{"at", 10.1}, {"release", "ButtonPunch"}},
      {{"at", 14.0}, {"dump", "reloaded.json"}},
      {{"at", 14.1}, {"press", "ButtonSelectWeapon"}},
      {{"at", 14.3}, {"hold", "ButtonPunch"}},
      {{"at", 15.0}, {"dump", "punch.json"}},
      {{"at", 15.1}, {"release", "ButtonPunch"}},
      {{"at", 15.2}, {"quit", true}},
  });
  ASSERT_EQ(Run({{"seed", 7}, {"steps", steps}}), 0) << "see " << (dir_ / "log.txt");

  json start = Dump("start.json")["player"];
  ASSERT_TRUE(start.is_object()) << "no local player in the dump";
  EXPECT_EQ(start["CurrentHP"], 100);
  EXPECT_EQ(start["rounds"], "-/-");
  EXPECT_FALSE(start["ragdolled"].get<bool>());

  json jump = Dump("jump.json")["player"];
  // Index 2 is z, the way the player faces. The whole walk, from 1.5 to 3.0, lies between the two
  // dumps.
  float walked = jump["position"][2].get<float>() - start["position"][2].get<float>();
  EXPECT_GT(walked, 5.0f);  // 1.5 s at up to 6 m/s
  EXPECT_TRUE(jump["airborne"].get<bool>());

  json crouch = Dump("crouch.json")["player"];
  EXPECT_TRUE(crouch["crouched"].get<bool>());

  json weapon = Dump("weapon.json")["player"];
  // Id 31 splits into type 3 and number 1, and the slot is the type plus one.
  EXPECT_EQ(weapon["IDWeapon"], 4);
  EXPECT_EQ(weapon["IdTypeGun"], 3);
  EXPECT_EQ(weapon["IdGun"], 1);
  // Read from the dump and not fixed here, so the later checks hold for whatever magazine size the
  // weapon has, up to the stock of 60.
  int magazine = weapon["magazines"][4].get<int>();
  ASSERT_GT(magazine, 0);
  EXPECT_EQ(weapon["rounds"], std::to_string(magazine) + "/60");

  // Dumped while the trigger is still held, so the weapon must still be raised although nothing is
  // left to fire.
  json empty = Dump("empty.json")["player"];
  EXPECT_EQ(empty["magazines"][4], 0);
  EXPECT_TRUE(empty["TakesAim"].get<bool>());

  json reloaded = Dump("reloaded.json");
  // The refill comes out of the stock: a magazine of 20 would read "20/40", and the saved
  // preference must then be 40 as well.
  EXPECT_EQ(reloaded["player"]["rounds"], std::to_string(magazine) + "/" + std::to_string(60 - magazine));
  EXPECT_EQ(reloaded["prefs"]["weapon_total_rounds_31"], 60 - magazine);

  json punch = Dump("punch.json")["player"];
  EXPECT_EQ(punch["IDWeapon"], 0);
  // The button has been held for 0.7 s, so a combo is under way and both values have left zero.
  EXPECT_NE(punch["Punch_id"], 0);
  EXPECT_GE(punch["animator"]["FightAttack"].get<int>(), 1);
}

}  // namespace
