// Pointer delivery: topmost element, hidden panels, press/release pairing, drags that steal a
// press, touches, automation by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_query.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace engine;
using engine::test::UiTest;

namespace {

// Counts what one button receives. The listeners capture this, so a Counter must stay where it is,
// neither copied nor moved, for as long as events can reach the button.
struct Counter {
  int clicks = 0, downs = 0, ups = 0;
  void Attach(Button* b) {
    b->onClick.AddListener([this] { ++clicks; });
    b->onPointerDown.AddListener([this] { ++downs; });
    b->onPointerUp.AddListener([this] { ++ups; });
  }
};

}  // namespace

TEST_F(UiTest, ClickGoesToTheTopmostElementOnly) {
  Button* below = ui::CreateButton(world, "Below", canvas, "below");
  Button* above = ui::CreateButton(world, "Above", canvas, "above");  // later sibling: on top
  // Below covers x 100 to 300 and y 100 to 200, Above x 150 to 350 and y 120 to 220. So (160, 130)
  // is in both and (110, 110) only in Below.
  At(below->gameObject(), 100, 100, 200, 100);
  At(above->gameObject(), 150, 120, 200, 100);
  Counter b, a;
  b.Attach(below);
  a.Attach(above);

  Click({160, 130});  // inside both: the later sibling wins
  EXPECT_EQ(a.clicks, 1);
  EXPECT_EQ(b.clicks, 0);
  Click({110, 110});  // only the lower one
  EXPECT_EQ(b.clicks, 1);
  EXPECT_EQ(a.clicks, 1);
  Click({1000, 600});  // nothing there
  EXPECT_EQ(a.clicks + b.clicks, 2);
  world.input().SetCursorLocked(true);  // mouse look: the button is not a UI press
  Click({160, 130});
  EXPECT_EQ(a.clicks, 1);
  world.input().SetCursorLocked(false);

  // The draw list runs from back to front, the reverse of the order in which elements win a click,
  // so the lower button comes first.
  auto list = DrawList(world);
  ASSERT_GE(list.size(), 4u);  // two images and two labels
  EXPECT_EQ(list.front()->gameObject(), below->gameObject());
}

TEST_F(UiTest, HiddenPanelsButtonsGetNothingAndLetThePointerThrough) {
  Button* behind = ui::CreateButton(world, "ButtonBehind", canvas);
  At(behind->gameObject(), 0, 0, 400, 400);
  GameObject* panel = ui::CreatePanel(world, "PanelShop", canvas);
  Button* onPanel = ui::CreateButton(world, "ButtonBuy", panel);
  At(onPanel->gameObject(), 50, 50, 100, 50);
  Counter c, p;
  c.Attach(behind);
  p.Attach(onPanel);

  // (60, 60) lies inside both buttons. With the panel inactive the press must reach the one
  // behind.
  panel->SetActive(false);
  Click({60, 60});
  EXPECT_EQ(p.clicks + p.downs, 0);
  EXPECT_EQ(c.clicks, 1);
  {
    log::Capture capture;
    // Automation obeys the same visibility as a real pointer: it returns false, logs the name and
    // clicks nothing.
    EXPECT_FALSE(automation->Press("ButtonBuy"));
    EXPECT_TRUE(capture.Contains("ButtonBuy"));
  }
  EXPECT_EQ(p.clicks, 0);

  // Reactivated, the panel's button takes the click again, and the count behind it stays at 1.
  panel->SetActive(true);
  Click({60, 60});
  EXPECT_EQ(p.clicks, 1);
  EXPECT_EQ(c.clicks, 1);
  EXPECT_TRUE(automation->Press("ButtonBuy"));
  EXPECT_EQ(p.clicks, 2);
}

// Being disabled does not take a button out of hit testing. It still swallows the press, so a
// greyed-out button cannot trigger what lies beneath it.
TEST_F(UiTest, NonInteractableButtonBlocksButDoesNothing) {
  Button* behind = ui::CreateButton(world, "Behind", canvas);
  Button* front = ui::CreateButton(world, "Front", canvas);
  At(behind->gameObject(), 0, 0, 300, 300);
  At(front->gameObject(), 0, 0, 300, 300);
  Counter b, f;
  b.Attach(behind);
  f.Attach(front);
  // Not even down and up events are delivered, and the identical rectangle behind gets nothing.
  front->interactable = false;
  Click({10, 10});
  EXPECT_EQ(f.clicks + f.downs + f.ups, 0);
  EXPECT_EQ(b.clicks, 0);
  EXPECT_FALSE(automation->Press("Front"));

  // A canvas group does the same for a whole subtree.
  front->interactable = true;
  // The button's own flag is on again, so only the group on the same object can be stopping this
  // click.
  front->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  Click({10, 10});
  EXPECT_EQ(f.clicks, 0);
}

TEST_F(UiTest, LabelsAndPicturesInsideAButtonPassTheClickUp) {
  Button* b = ui::CreateButton(world, "ButtonJump", canvas, "Jump");
  At(b->gameObject(), 0, 0, 200, 200);
  Image* icon = ui::CreateImage(world, "Icon", b->gameObject());  // raycast target, no handler
  // The icon covers 20 to 180 in both directions, so the click at (100, 100) hits it first and has
  // to climb to the parent that handles clicks.
  ui::Rect(icon->gameObject())->Stretch(20);
  Counter c;
  c.Attach(b);
  Click({100, 100});
  EXPECT_EQ(c.clicks, 1);
}

// The element that took the press also gets the release, wherever the pointer is by then. A held
// control would otherwise stay on after the finger slid off. A click needs both ends on the
// element.
TEST_F(UiTest, PointerUpFollowsThePressEvenOutsideAndThenNoClick) {
  GameObject* punch = ui::CreateImage(world, "ButtonPunch", canvas)->gameObject();
  At(punch, 1000, 500, 150, 150);
  bool held = false;
  int clicks = 0;
  auto* trigger = punch->AddComponent<EventTrigger>();
  trigger->AddListener(EventTrigger::Type::PointerDown, [&](const PointerEvent&) { held = true; });
  trigger->AddListener(EventTrigger::Type::PointerUp, [&](const PointerEvent&) { held = false; });
  trigger->AddListener(EventTrigger::Type::PointerClick, [&](const PointerEvent&) { ++clicks; });

  MouseDown({1050, 550});
  EXPECT_TRUE(held);
  // Leaving the element does not end the press.
  MouseMove({300, 300});
  EXPECT_TRUE(held);
  MouseUp({300, 300});
  EXPECT_FALSE(held);
  EXPECT_EQ(clicks, 0);

  // Press and release differ by 10 units in each direction but both fall on the element, so this
  // one is a click.
  MouseDown({1050, 550});
  MouseUp({1060, 560});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, AControlHiddenWhileHeldReleasesItself) {
  GameObject* panel = ui::CreatePanel(world, "PanelPlayerControll", canvas);
  Button* gas = ui::CreateButton(world, "ButtonGas", panel);
  At(gas->gameObject(), 0, 0, 100, 100);
  Counter c;
  c.Attach(gas);
  MouseDown({50, 50});
  EXPECT_EQ(c.downs, 1);
  // Hiding the panel sends the up event at once, without waiting for a frame. The real mouse
  // release afterwards must add neither a second up nor a click.
  panel->SetActive(false);
  EXPECT_EQ(c.ups, 1);
  MouseUp({50, 50});
  EXPECT_EQ(c.ups, 1);
  EXPECT_EQ(c.clicks, 0);
}

// A press on an entry starts as a possible click. Once the pointer has moved far enough, the list
// takes the press over: the entry gets its up event early and no click follows.
TEST_F(UiTest, DraggingAListEntryScrollsAndCancelsItsClick) {
  ScrollRect* list = ui::CreateScrollRect(world, "ScrollServer", canvas);
  At(list->gameObject(), 100, 100, 300, 200);
  RectTransform* content = list->content.Get();
  // The content hangs from the top edge of the view, 600 units tall in a window of 200. The entry
  // is its first 60 units, so on screen it spans y 100 to 160.
  ui::Rect(content->gameObject())->anchorMin = {0, 0};
  content->anchorMax = {1, 0};
  content->pivot = {0.5f, 0};
  content->sizeDelta = {0, 600};
  Button* entry = ui::CreateButton(world, "ButtonSelectServer", content->gameObject(), "Host");
  ui::Rect(entry->gameObject())->Place({0, 0}, {300, 60}, {0, 0}, {0, 0});
  Counter c;
  c.Attach(entry);

  MouseDown({200, 130});
  EXPECT_EQ(c.downs, 1);
  // 5 px is too little to start a drag, while the 40 px below is enough.
  MouseMove({200, 125});  // under the drag threshold: still a press
  EXPECT_EQ(c.ups, 0);
  MouseMove({200, 90});   // 40 px up: the list takes over
  EXPECT_EQ(c.ups, 1);
  EXPECT_TRUE(list->dragging());
  // The content moves the full 40 px from the press point; the distance spent reaching the
  // threshold is not lost.
  EXPECT_NEAR(ui::Rect(content->gameObject())->canvasRect().y, 100 - 40, 1e-3);
  MouseUp({200, 90});
  EXPECT_EQ(c.clicks, 0);
  // Released while moving: it glides on, slowing down, and never leaves the viewport.
  float y = ui::Rect(content->gameObject())->canvasRect().y;
  // The release already carried the content past the 60 where the drag left it.
  EXPECT_LT(y, 60);
  EXPECT_LT(list->velocity().y, 0);
  // 200 frames are 4 seconds at 0.02 s each, and the speed must reach exactly zero, not merely
  // become small.
  for (int i = 0; i < 200; ++i) Frame();
  EXPECT_EQ(list->velocity().y, 0);
  // The view ends at y 300, so content 600 tall may have its top no higher than -300. Beyond that,
  // empty space would show below it.
  EXPECT_GE(ui::Rect(content->gameObject())->canvasRect().y, 100 + 200 - 600 - 1e-3);

  // Scrolled out of the viewport, the entry is clipped: a tap where it is drawn-off misses it.
  Rect r = ui::Rect(entry->gameObject())->screenRect();
  // A precondition for the tap below: the entry must lie wholly above the view's top edge at 100,
  // or the tap would say nothing about clipping.
  ASSERT_LT(r.y + r.height, 100);
  Click({r.center().x, r.y + r.height - 1});
  EXPECT_EQ(c.clicks, 0);
  // Back at the top, a short tap selects it.
  list->SetVerticalNormalizedPosition(1);
  EXPECT_NEAR(ui::Rect(content->gameObject())->canvasRect().y, 100, 1e-3);
  // With the entry back inside the view the same kind of tap counts, so the earlier miss came from
  // clipping.
  Click(ui::Rect(entry->gameObject())->screenRect().center());
  EXPECT_EQ(c.clicks, 1);
}

TEST_F(UiTest, TwoFingersDriveTwoControls) {
  Button* left = ui::CreateButton(world, "Left", canvas);
  Button* right = ui::CreateButton(world, "Right", canvas);
  At(left->gameObject(), 0, 0, 100, 100);
  At(right->gameObject(), 500, 0, 100, 100);
  Counter l, r;
  l.Attach(left);
  r.Attach(right);
  Touches({{1, {50, 50}, Touch::Phase::Began}});
  // Each call lists all fingers on the screen, so finger 1 has to be repeated as Stationary to
  // stay down.
  Touches({{1, {50, 50}, Touch::Phase::Stationary}, {2, {550, 50}, Touch::Phase::Began}});
  EXPECT_EQ(l.downs, 1);
  EXPECT_EQ(r.downs, 1);
  Touches({{2, {550, 50}, Touch::Phase::Ended}});  // finger 1 vanished without an Ended phase
  EXPECT_EQ(r.clicks, 1);
  // A finger missing from the list counts as lifted where it last was. The left button therefore
  // gets its up event and, as the finger was still on it, a click.
  EXPECT_EQ(l.ups, 1);
  EXPECT_EQ(l.clicks, 1);
  // No press may linger for the vanished finger.
  EXPECT_FALSE(events->pointerDown(1));
}

TEST_F(UiTest, AutomationHoldAndReleaseAreAPointerDownAndUp) {
  GameObject* gas = ui::CreateImage(world, "ButtonGas", canvas)->gameObject();
  float input = 0;
  auto* trigger = gas->AddComponent<EventTrigger>();
  trigger->AddListener(EventTrigger::Type::PointerDown, [&](const PointerEvent&) { input = 1; });
  trigger->AddListener(EventTrigger::Type::PointerUp, [&](const PointerEvent&) { input = 0; });
  EXPECT_TRUE(automation->Hold("ButtonGas"));
  // A frame without any real pointer must not let go of a scripted hold.
  Frame();
  EXPECT_EQ(input, 1);
  EXPECT_TRUE(automation->Release("ButtonGas"));
  EXPECT_EQ(input, 0);
  // Nothing is held any more, so a second release reports failure.
  EXPECT_FALSE(automation->Release("ButtonGas"));
  // Tap works by screen position instead of by name and reports that something took it.
  EXPECT_TRUE(events->Tap(ScreenRectOf(gas).center()));
  EXPECT_FALSE(automation->Press("NoSuchButton"));
}

// A listener may change the list that is being run. The one it adds waits for the next press,
// which is why second is still 0 after the first.
TEST_F(UiTest, ListenersMayRebindTheButtonTheyRunOn) {
  Button* start = ui::CreateButton(world, "ButtonStartGame", canvas);
  int first = 0, second = 0;
  start->onClick.AddListener([&] {
    ++first;
    // This removes the closure that is running, yet the next line still reads its captures. The
    // dispatcher has to keep the callable alive until it returns.
    start->onClick.RemoveAllListeners();
    start->onClick.AddListener([&] { ++second; });
  });
  EXPECT_TRUE(automation->Press("ButtonStartGame"));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(automation->Press("ButtonStartGame"));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

// The fade is a factor on top of the element's own colour, driven by game time.
TEST_F(UiTest, FadesArePureFunctionsOfGameTime) {
  Image* flash = ui::CreateImage(world, "DamageFlash", canvas);
  // A duration of 0 applies at once, without a frame.
  flash->CrossFadeAlpha(0, 0);
  EXPECT_EQ(flash->drawColor().a, 0);
  flash->CrossFadeAlpha(0.5f, 0);
  // Starts from the 0.5 just set, so halfway through the second the alpha is 0.25.
  flash->CrossFadeAlpha(0, 1);
  for (int i = 0; i < 25; ++i) Frame();  // 0.5 s
  EXPECT_NEAR(flash->fadeAlpha(), 0.25f, 1e-3);
  EXPECT_TRUE(flash->fading());
  // 55 frames make 1.1 s, past the end of the fade: the value must be exactly 0 and the fade
  // finished.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(flash->fadeAlpha(), 0);
  EXPECT_FALSE(flash->fading());
  flash->color = Color(1, 0, 0, 1);  // a colour change keeps the fade
  EXPECT_EQ(flash->drawColor().a, 0);
}

TEST_F(UiTest, CanvasesStackBySortingOrderAndWorldSpaceOnesTakeNoPointer) {
  GameObject* top = ui::CreateCanvas(world, "Overlay");
  top->GetComponent<Canvas>()->sortingOrder = 10;  // created first here, drawn last
  GameObject* plate = ui::CreateCanvas(world, "NamePlate");
  plate->GetComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
  Button* under = ui::CreateButton(world, "Under", canvas);
  Button* over = ui::CreateButton(world, "Over", top);
  Button* floating = ui::CreateButton(world, "Floating", plate);
  // All three buttons share one rectangle, so only the canvases decide who gets the click.
  for (Button* b : {under, over, floating}) At(b->gameObject(), 0, 0, 200, 200);
  Counter u, o, f;
  u.Attach(under);
  o.Attach(over);
  f.Attach(floating);
  Click({50, 50});
  EXPECT_EQ(o.clicks, 1);
  EXPECT_EQ(u.clicks + f.clicks, 0);

  // A group that lets the pointer through, and fades what it holds.
  auto* group = top->AddComponent<CanvasGroup>();
  // The group gives up the pointer for the whole overlay, so the click falls to the canvas below.
  // The world-space button is skipped even now.
  group->blocksRaycasts = false;
  group->alpha = 0.5f;
  Click({50, 50});
  EXPECT_EQ(u.clicks, 1);
  EXPECT_EQ(f.clicks, 0);
  // The group's alpha multiplies the graphic's own: 1 * 0.5.
  EXPECT_FLOAT_EQ(over->targetGraphic->drawColor().a, 0.5f);
  auto list = CollectUi(world);
  ASSERT_FALSE(list.empty());
  // Letting the pointer through does not change drawing: the canvas with order 10 is still last,
  // thus on top.
  EXPECT_EQ(list.back().canvas, top->GetComponent<Canvas>());
  EXPECT_FLOAT_EQ(list.back().groupAlpha, 0.5f);
}

TEST_F(UiTest, ASecondFingerDoesNotTakeOverAHeldJoystick) {
  Joystick* stick = ui::CreateJoystick(world, "RotationJoystick", canvas, 100);
  At(stick->gameObject(), 0, 0, 200, 200);  // centre (100, 100)
  // Deflection counts from the stick's centre, not from where the finger landed, so a press 50 to
  // the right reads 0.5 at once.
  Touches({{1, {150, 100}, Touch::Phase::Began}});
  // Finger 2 is 50 above the centre. Had it taken over, the direction would be (0, 0.5).
  Touches({{1, {150, 100}, Touch::Phase::Stationary}, {2, {100, 50}, Touch::Phase::Began}});
  EXPECT_NEAR(stick->direction().x, 0.5f, 1e-5);
  EXPECT_NEAR(stick->direction().y, 0, 1e-5);
  // Lifting the second finger must not release a stick that finger 1 still holds.
  Touches({{1, {150, 100}, Touch::Phase::Stationary}, {2, {100, 50}, Touch::Phase::Ended}});
  EXPECT_TRUE(stick->held());
  Touches({{1, {150, 100}, Touch::Phase::Ended}});
  EXPECT_FALSE(stick->held());
  EXPECT_EQ(stick->direction(), Vec2(0));
}
