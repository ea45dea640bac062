// The game's UI script actions on a few real controls: a step that lacks a member it needs, or
// holds one of another type or out of range, fails on its own and leaves the controls as they were.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_build.h"
#include "game/boot/script_actions.h"

namespace {

TEST(UiScriptActions, StepsWithMissingOrMistypedMembersFailAndChangeNothing) {
  engine::World world;
  engine::EventSystem::Install(world);
  world.RegisterScene("S", [](engine::World& w) {
    engine::GameObject* canvas = engine::ui::CreateCanvas(w, "Canvas");
    engine::ui::CreateSlider(w, "Volume", canvas, 0, 100);
    engine::ui::CreateInputField(w, "Name", canvas);
    engine::Dropdown* d = engine::ui::CreateDropdown(w, "Language", canvas);
    d->options = {{"en", {}}, {"ru", {}}};
  });
  engine::App app(world, engine::AppOptions{});
  game::InstallUiAutomation(app);
  std::string err;
  ASSERT_TRUE(app.script().LoadText(R"({"steps": [
      {"at": 0.1, "type": "Name"},
      {"at": 0.1, "type": "Name", "text": 5},
      {"at": 0.1, "slider": "Volume"},
      {"at": 0.1, "slider": "Volume", "value": "loud"},
      {"at": 0.1, "select": "Language"},
      {"at": 0.1, "select": "Language", "index": 1.5},
      {"at": 0.1, "select": "Language", "index": 4294967297},
      {"at": 0.1, "joystick": "Nothing", "x": "left"},
      {"at": 0.2, "slider": "Volume", "value": 1e300}]})", &err)) << err;
  world.LoadSceneNow(0);
  engine::log::Capture cap;
  for (int i = 0; i < 10; ++i) app.Step(0.05f);
  EXPECT_EQ(app.script().failedSteps(), 8);
  EXPECT_EQ(world.Find("Name")->GetComponent<engine::InputField>()->text(), "");
  EXPECT_EQ(world.Find("Language")->GetComponent<engine::Dropdown>()->value(), 0);
  // A number beyond the float range is held within it; the slider keeps to its own range.
  EXPECT_EQ(world.Find("Volume")->GetComponent<engine::Slider>()->value(), 100);
}

}  // namespace
