/*
 * Checks that keyboard and mouse can work an on-screen touch interface. Hud builds a small screen
 * with a stick, two buttons and a chat field and counts the button events. Each test feeds it key
 * changes one frame at a time and looks at the stick's direction or the counters.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/app/ui_automation.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_build.h"
#include "engine/visual/desktop_controls.h"

namespace {

using namespace engine;

struct Hud {
  World w;
  EventSystem* es;
  Joystick* move;
  int jumps = 0, punchDowns = 0, punchUps = 0;
  Hud() {
    es = &EventSystem::Install(w);
    DesktopControls::Install(w);
    GameObject* canvas = ui::CreateCanvas(w, "Canvas");
    move = ui::CreateJoystick(w, "MoveJoystick", canvas);
    // Stick and buttons are anchored to the bottom corners and the chat to the top edge, which
    // leaves the middle of the screen free for the open-ground press.
    ui::Rect(move->gameObject())->Place({0, 1}, {200, 200}, {150, -150});
    Button* jump = ui::CreateButton(w, "ButtonJump", canvas, "Jump");
    ui::Rect(jump->gameObject())->Place({1, 1}, {100, 100}, {-80, -80});
    jump->onClick.AddListener([this] { ++jumps; });
    Button* punch = ui::CreateButton(w, "ButtonPunch", canvas, "Hit");
    ui::Rect(punch->gameObject())->Place({1, 1}, {100, 100}, {-200, -80});
    punch->onPointerDown.AddListener([this] { ++punchDowns; });
    punch->onPointerUp.AddListener([this] { ++punchUps; });
    InputField* chat = ui::CreateInputField(w, "InputChat", canvas);
    ui::Rect(chat->gameObject())->Place({0.5f, 0}, {300, 40}, {0, 30});
  }
  // A key stays down until a later call releases it, so a frame with empty lists means "still
  // held", not "let go".
  void Frame(const std::vector<std::string>& press, const std::vector<std::string>& release = {}) {
    w.input().BeginFrame();
    for (auto& k : press) w.input().Press(k);
    for (auto& k : release) w.input().Release(k);
    w.Frame(1.0f / 60);
  }
};

TEST(DesktopControls, KeysMoveTheStickAndLetFingersBe) {
  Hud h;
  h.Frame({"W", "D"});
  EXPECT_GT(h.move->direction().y, 0.5f);
  EXPECT_GT(h.move->direction().x, 0.5f);
  h.Frame({}, {"W", "D"});
  EXPECT_EQ(h.move->direction(), Vec2(0)) << "released keys bring the stick back";
  h.move->SetDeflection({0.3f, 0});  // a script or a finger
  h.Frame({});
  // With no key held or just released, the stick keeps what someone else set. Writing zero on
  // every idle frame would fight a finger.
  EXPECT_FLOAT_EQ(h.move->direction().x, 0.3f);
}

TEST(DesktopControls, KeysClickButtonsAndTheMouseHoldsPunch) {
  Hud h;
  h.Frame({"Space"});
  EXPECT_EQ(h.jumps, 1);
  h.Frame({});
  EXPECT_EQ(h.jumps, 1) << "one click per press";

  h.w.input().MovePointer({640, 300});  // open ground, no UI there
  h.Frame({"Mouse0"});
  EXPECT_EQ(h.punchDowns, 1);
  h.Frame({});
  EXPECT_EQ(h.punchUps, 0) << "held";
  h.Frame({}, {"Mouse0"});
  EXPECT_EQ(h.punchUps, 1);
}

TEST(DesktopControls, AClickOnTheUiIsNotAPunchAndTypingMovesNobody) {
  Hud h;
  GameObject* jump = h.w.Find("Canvas/ButtonJump");
  ASSERT_NE(jump, nullptr);
  h.w.input().MovePointer(ScreenRectOf(jump).center());
  // This press lands on the jump button, so it must count as a jump and not also as a punch.
  h.Frame({"Mouse0"});
  h.Frame({}, {"Mouse0"});
  EXPECT_EQ(h.punchDowns, 0);

  // Pressing the chat field gives it the focus. From then on W and Space are text, not movement or
  // a jump.
  ASSERT_TRUE(engine::UiAutomation::Of(h.w).Press("InputChat"));
  h.Frame({"W", "Space"});
  EXPECT_EQ(h.move->direction(), Vec2(0));
  EXPECT_EQ(h.jumps, 1) << "only the click on the button above, not the key";
}

}  // namespace
