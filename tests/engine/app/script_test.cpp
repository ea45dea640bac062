// Automation scripts: parsing, timing of steps, and bad scripts.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// The caller passes the action names it knows, here "quit" and "dump", so "fly" is refused only
// because it is not in that list. Steps are numbered from 0: in the fifth case step 0 is good and
// the message names step 1 with the keys it found.
TEST(ScriptParse, RejectsMalformedScriptsWithAMessageNamingTheStep) {
  struct Case { const char* text; const char* fragment; };
  const Case cases[] = {
      {"not json", "not valid JSON"},
      {"[]", "JSON object"},
      {R"({"steps": 3})", "\"steps\" array"},
      {R"({"steps": [{"quit": true}]})", "step 0 needs a number \"at\""},
      {R"({"steps": [{"at": 1, "quit": true}, {"at": 2, "fly": 1}]})", "step 1 has no known action (keys: at, fly)"},
      {R"({"steps": [{"at": -1, "quit": true}]})", "must not be negative"},
      {R"({"seed": "x", "steps": []})", "\"seed\""},
  };
  for (const auto& c : cases) {
    // A new string for each case, so a message left by an earlier case cannot satisfy this one.
    std::string err;
    EXPECT_FALSE(ParseScript(c.text, {"quit", "dump"}, &err)) << c.text;
    EXPECT_NE(err.find(c.fragment), std::string::npos) << c.text << " -> " << err;
  }
}

// The sort by "at" must be stable. Times 2, 1, 1 in the file come out as dump "a", dump "b", quit.
TEST(ScriptParse, StepsAreOrderedByTimeAndKeepFileOrderOnTies) {
  std::string err;
  auto s = ParseScript(R"({"seed": 9, "steps": [{"at": 2, "quit": true}, {"at": 1, "dump": "a"}, {"at": 1, "dump": "b"}]})",
                       {"quit", "dump"}, &err);
  ASSERT_TRUE(s) << err;
  EXPECT_EQ(s->seed, 9u);
  ASSERT_EQ(s->steps.size(), 3u);
  EXPECT_EQ((*s->steps[0].body)["dump"], "a");
  EXPECT_EQ((*s->steps[1].body)["dump"], "b");
  EXPECT_EQ(s->steps[2].action, "quit");
}

// Notes the time of each frame in which Space counts as newly pressed, so a test can tell both
// when and how often it was seen.
struct KeyWatcher : Component {
  std::vector<double> downAt;
  void Update() override {
    if (world().input().GetKeyDown("Space")) downAt.push_back(world().time().time);
  }
};

// Frames of 0.25 s end at 0.25, 0.5, 0.75 and 1.0, so the steps at 0.6 and 0.7 both fall due at
// 0.75. The press must still be seen once, though its release comes in the same frame. Multiples
// of 0.25 are exact in binary, which lets the times be compared with ==.
TEST(ScriptRun, AStepIsSeenByTheFirstFrameWhoseTimeReachesIt) {
  World world;
  world.RegisterScene("S", [](World& w) { w.CreateObject("Watcher")->AddComponent<KeyWatcher>(); });
  AppOptions opt;
  opt.frameTime = 0.25f;
  App app(world, opt);
  std::string err;
  ASSERT_TRUE(app.script().LoadText(R"({"steps": [
      {"at": 0.6, "key": "Space", "down": true},
      {"at": 0.7, "key": "Space", "down": false},
      {"at": 1.0, "quit": true}]})", &err)) << err;
  world.LoadSceneNow(0);
  for (int i = 0; i < 8; ++i) app.Step(0.25f);
  auto* w = world.Find("Watcher")->GetComponent<KeyWatcher>();
  EXPECT_EQ(w->downAt, std::vector<double>{0.75});
}

// Both steps are due at 0, so one frame runs them in file order. The "key" step has no "down"
// member and still presses the key.
TEST(ScriptRun, AFailingStepIsLoggedAndTheScriptGoesOn) {
  World world;
  world.RegisterScene("S", [](World&) {});
  App app(world, AppOptions{});
  std::string err;
  ASSERT_TRUE(app.script().LoadText(R"({"steps": [{"at": 0, "screenshot": "x.png"}, {"at": 0, "key": "W"}]})", &err));
  world.LoadSceneNow(0);
  log::Capture cap;
  app.Step(0.02f);
  EXPECT_TRUE(cap.Contains("could not be carried out"));
  EXPECT_EQ(app.script().failedSteps(), 1);
  EXPECT_TRUE(world.input().GetKey("W"));
}

// Four of the six steps fail: "down" is a string, "key" is a number, "tap" holds a string, and
// "strict" lacks "needed", for which at() throws. The two-number tap and the press of S succeed.
TEST(ScriptRun, StepsWithMissingOrMistypedMembersFailWithoutHarm) {
  World world;
  world.RegisterScene("S", [](World&) {});
  App app(world, AppOptions{});
  // An action that reads a member without asking first would throw; the step then fails alone.
  app.script().RegisterAction("strict", [](World&, const nlohmann::json& s) { return s.at("needed").get<int>() > 0; });
  std::string err;
  ASSERT_TRUE(app.script().LoadText(R"({"steps": [
      {"at": 0, "key": "W", "down": "yes"},
      {"at": 0, "key": 7},
      {"at": 0, "tap": [1e300, "x"]},
      {"at": 0, "strict": true},
      {"at": 0, "tap": [1e300, -1e300]},
      {"at": 0, "key": "S"}]})", &err)) << err;
  world.LoadSceneNow(0);
  log::Capture cap;
  app.Step(0.02f);
  EXPECT_EQ(app.script().failedSteps(), 4);
  EXPECT_FALSE(world.input().GetKey("W"));
  EXPECT_TRUE(world.input().GetKey("S"));
  // 1e300 is far beyond the largest float, about 3.4e38, so the tap's coordinates cannot simply be
  // narrowed.
  const glm::vec2 p = world.input().pointerPosition();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));  // held within the float range
  EXPECT_TRUE(cap.Contains("(strict)"));
}

}  // namespace
