/*
 * Checks how action names resolve to keys and how pressed keys and pointer motion become axes.
 * Each test has its own bindings and input, so overrides do not carry over. JSON text and a
 * settings object change the same bindings, and both calls return how many entries took effect.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/settings/settings.h"
#include "engine/visual/key_bindings.h"

namespace {

using namespace engine;

TEST(KeyBindings, DefaultsAndAxes) {
  KeyBindings k;
  Input in;
  EXPECT_EQ(k.Key("Jump"), "Space");
  EXPECT_EQ(k.Key("Nope"), "");
  in.Press("W");
  in.Press("D");
  Vec2 m = k.MoveAxis(in);
  EXPECT_NEAR(glm::length(m), 1, 1e-5f) << "diagonals are not faster";
  EXPECT_GT(m.x, 0);
  EXPECT_GT(m.y, 0);
  in.Press("LeftArrow");
  EXPECT_EQ(k.LookAxis(in), Vec2(-1, 0));
}

TEST(KeyBindings, MouseTurnsTheCameraOnlyWhileLocked) {
  KeyBindings k;
  Input in;
  in.MovePointer({100, 100});
  in.BeginFrame();
  in.AddPointerDelta({5, -3});
  EXPECT_EQ(k.LookAxis(in), Vec2(0));
  in.SetCursorLocked(true);
  Vec2 v = k.LookAxis(in);
  EXPECT_GT(v.x, 0);
  EXPECT_GT(v.y, 0) << "mouse up looks up";
}

TEST(KeyBindings, OverridesFromJsonAndSettings) {
  log::Capture logs;
  KeyBindings k;
  // Of three entries just Jump counts: Fly names no known action and Crouch has a number where a
  // key name is needed, so both are logged and C stays.
  EXPECT_EQ(k.ApplyJson(R"({"Jump": "J", "Fly": "G", "Crouch": 3})", "test"), 1);
  EXPECT_EQ(k.Key("Jump"), "J");
  EXPECT_EQ(k.Key("Crouch"), "C");
  EXPECT_TRUE(logs.Contains("unknown action Fly"));
  EXPECT_TRUE(logs.Contains("Crouch"));
  EXPECT_EQ(k.ApplyJson("not json", "broken"), 0);

  Settings s = Settings::FromJsonText(R"({"keys": {"Weapon": "E"}})", "test");
  EXPECT_EQ(k.ApplySettings(s), 1);
  EXPECT_EQ(k.Key("Weapon"), "E");
}

}  // namespace
