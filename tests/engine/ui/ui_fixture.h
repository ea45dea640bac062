#pragma once
// A world with a 1280 x 720 screen, a canvas and the event system, plus a mouse and fingers that
// feed the input snapshot one frame at a time.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/app/ui_automation.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_build.h"

namespace engine::test {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.input().SetScreenSize({1280, 720});
    events = &EventSystem::Install(world);
    automation = &UiAutomation::Of(world);
    canvas = ui::CreateCanvas(world, "Canvas");
  }

  // Places an element by its top-left corner in canvas units.
  static void At(GameObject* o, float x, float y, float w, float h) {
    ui::Rect(o)->Place({0, 0}, {w, h}, {x, y}, {0, 0});
  }

  void Frame() { world.Frame(0.02f); }
  void MouseDown(Vec2 p) {
    world.input().BeginFrame();
    world.input().MovePointer(p);
    world.input().Press("Mouse0");
    Frame();
  }
  void MouseMove(Vec2 p) {
    world.input().BeginFrame();
    world.input().MovePointer(p);
    Frame();
  }
  void MouseUp(Vec2 p) {
    world.input().BeginFrame();
    world.input().MovePointer(p);
    world.input().Release("Mouse0");
    Frame();
  }
  void Click(Vec2 p) {
    MouseDown(p);
    MouseUp(p);
  }
  void Touches(std::vector<Touch> t) {
    world.input().BeginFrame();
    world.input().SetTouches(std::move(t));
    Frame();
  }

  World world;
  EventSystem* events = nullptr;
  UiAutomation* automation = nullptr;  // by object name
  GameObject* canvas = nullptr;
};

}  // namespace engine::test
