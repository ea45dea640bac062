// Layout: reference units to screen rectangles, anchors, pivots, scales, canvas scaling.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"

using namespace engine;

namespace {

// Compares edge by edge, so a failure names the component that is off; the 1e-3 tolerance absorbs
// float rounding from anchors and scale.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3);
  EXPECT_NEAR(r.y, y, 1e-3);
  EXPECT_NEAR(r.width, w, 1e-3);
  EXPECT_NEAR(r.height, h, 1e-3);
}

class LayoutTest : public ::testing::Test {
 protected:
  // The screen matches the canvas reference size, so the scale starts at 1 and one unit is one
  // pixel unless a test resizes the screen.
  void SetUp() override {
    world.input().SetScreenSize({1280, 720});
    canvas = ui::CreateCanvas(world, "Canvas");
  }
  World world;
  GameObject* canvas = nullptr;
};

}  // namespace

TEST_F(LayoutTest, AnchorsPivotAndOffsetPlaceTheElement) {
  GameObject* o = ui::CreatePanel(world, "Corner", canvas);
  // Bottom-right corner, pivot at its own bottom right, 20 units in from both edges.
  ui::Rect(o)->Place({1, 1}, {200, 100}, {-20, -20}, {1, 1});
  // The anchor point is (1280, 720). The offset puts the pivot, here the right bottom corner, at
  // (1260, 700), and the size then reaches back to (1060, 600).
  ExpectRect(ui::Rect(o)->screenRect(), 1280 - 220, 720 - 120, 200, 100);

  GameObject* child = ui::CreatePanel(world, "Inset", o);
  ui::Rect(child)->Stretch(10);
  // Ten units go from every side of the 200 x 100 parent: 180 x 80, starting at (1070, 610).
  ExpectRect(ui::Rect(child)->screenRect(), 1280 - 210, 720 - 110, 180, 80);
}

TEST_F(LayoutTest, CanvasScalesToTheScreenAndKeepsEdgeAnchors) {
  // The canvas already exists and no frame runs after the resize, so the layout must follow the
  // current screen size when it is queried.
  world.input().SetScreenSize({2560, 1440});
  GameObject* o = ui::CreatePanel(world, "TopRight", canvas);
  ui::Rect(o)->Place({1, 0}, {100, 50}, {0, 0}, {1, 0});
  EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 2.0f);
  ExpectRect(ui::Rect(o)->screenRect(), 2560 - 200, 0, 200, 100);

  // A wider screen: the scale blends both ratios, the canvas grows wider, right edge still holds.
  world.input().SetScreenSize({1920, 720});
  Canvas* c = canvas->GetComponent<Canvas>();
  float f = c->scaleFactor();
  // The width ratio is 1920 / 1280 = 1.5 and the height ratio is 1; their geometric mean is about
  // 1.2247.
  EXPECT_NEAR(f, std::sqrt(1.5f), 1e-5);
  Rect r = ui::Rect(o)->screenRect();
  EXPECT_NEAR(r.x + r.width, 1920, 1e-3);
  EXPECT_NEAR(r.width, 100 * f, 1e-3);
}

TEST_F(LayoutTest, ExpandingCanvasIsNeverSmallerThanItsReference) {
  Canvas* c = canvas->GetComponent<Canvas>();
  // Expand takes the smaller of the two ratios. For 1024 x 768 these are 0.8 and about 1.067, so
  // the scale is 0.8 and the height becomes 768 / 0.8 = 960 units.
  c->screenMatchMode = Canvas::ScreenMatchMode::Expand;
  struct Case {
    Vec2 screen;
    float scale, width, height;  // the canvas in reference units
  };
  const Case cases[] = {
      {{1280, 720}, 1, 1280, 720},          // 16:9: the reference itself
      {{1024, 768}, 0.8f, 1280, 960},       // 4:3: the width fits, the height grows
      {{1680, 720}, 1, 1680, 720},          // 21:9: the height fits, the width grows
      {{2560, 1080}, 1.5f, 2560 / 1.5f, 720},
  };
  for (const Case& k : cases) {
    world.input().SetScreenSize(k.screen);
    EXPECT_NEAR(c->scaleFactor(), k.scale, 1e-5) << k.screen.x << "x" << k.screen.y;
    // This rectangle is in reference units, unlike screenRect, so the scale is already divided
    // out.
    ExpectRect(c->rect(), 0, 0, k.width, k.height);
  }
}

TEST_F(LayoutTest, LocalScaleScalesAboutThePivotAndCarriesToChildren) {
  GameObject* o = ui::CreatePanel(world, "Scaled", canvas);
  ui::Rect(o)->Place({0, 0}, {100, 100}, {100, 100}, {0, 0});
  // With the pivot at the top left, doubling leaves (100, 100) in place and grows the panel right
  // and down.
  o->transform().SetLocalScale({2, 2, 1});
  ExpectRect(ui::Rect(o)->screenRect(), 100, 100, 200, 200);
  GameObject* child = ui::CreatePanel(world, "Half", o);
  ui::Rect(child)->Place({0.5f, 0.5f}, {50, 50}, {0, 0}, {0.5f, 0.5f});
  // The parent's centre is at (200, 200) on screen. The child's 50 units double to 100, so it
  // starts 50 pixels before that centre.
  ExpectRect(ui::Rect(child)->screenRect(), 150, 150, 100, 100);
}

TEST_F(LayoutTest, SetSizeAccountsForStretchedAnchors) {
  GameObject* o = ui::CreatePanel(world, "Row", canvas);
  RectTransform* rt = ui::Rect(o);
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 0};
  rt->pivot = {0.5f, 0};
  rt->SetSize({1280, 40});
  EXPECT_NEAR(rt->size().x, 1280, 1e-3);
  EXPECT_NEAR(rt->size().y, 40, 1e-3);
  // sizeDelta is what the size adds to the span between the anchors. They already span the canvas
  // width of 1280, so nothing is left to add.
  EXPECT_NEAR(rt->sizeDelta.x, 0, 1e-3);
}

TEST_F(LayoutTest, LayoutGroupStacksActiveRowsAndFitsItsHeight) {
  GameObject* list = ui::CreatePanel(world, "PanelPlayers", canvas);
  ui::Rect(list)->Place({0, 0}, {200, 10}, {0, 0}, {0, 0});
  auto* group = list->AddComponent<LayoutGroup>();
  group->spacing = 5;
  group->paddingTop = 2;
  group->fitContent = true;
  std::vector<GameObject*> rows;
  for (int i = 0; i < 3; ++i) {
    GameObject* row = ui::CreateText(world, "textPlayerName", list, "Player", 16)->gameObject();
    // The group keeps the row's height of 20 but replaces its width of 50 with the list's 200.
    ui::Rect(row)->sizeDelta = {50, 20};
    rows.push_back(row);
  }
  rows[1]->SetActive(false);  // hidden rows take no room
  group->Apply();
  ExpectRect(ui::Rect(rows[0])->canvasRect(), 0, 2, 200, 20);
  // Top padding 2, first row 20 and one spacing of 5 give 27; the hidden row adds neither height
  // nor a second gap.
  ExpectRect(ui::Rect(rows[2])->canvasRect(), 0, 27, 200, 20);
  EXPECT_NEAR(ui::Rect(list)->size().y, 2 + 20 + 5 + 20, 1e-3);
  EXPECT_NEAR(ui::Rect(list)->size().x, 200, 1e-3);
}

TEST_F(LayoutTest, TextPreferredSizeWrapsAndCanBeMeasuredByTheWindow) {
  Text* chat = ui::CreateText(world, "TextChat", canvas, "<color=yellow> Red: </color>hello\nBlue", 20);
  // " Red: hello" is 11 characters at 10 units each: wrapped at 60 it takes two lines, plus one for "Blue".
  EXPECT_EQ(chat->PreferredSize(60), Vec2(60, 60));
  // A width of 0 means no wrapping: the longer line sets the width, 11 x 10, and two lines of 20
  // set the height.
  EXPECT_EQ(chat->PreferredSize(0), Vec2(110, 40));
  auto* fit = chat->gameObject()->AddComponent<ContentSizeFitter>();
  ui::Rect(chat->gameObject())->sizeDelta = {60, 0};
  fit->Apply();
  EXPECT_NEAR(ui::Rect(chat->gameObject())->size().y, 60, 1e-3);

  SetTextMeasure([](const Text&, float) { return Vec2(1, 2); });
  EXPECT_EQ(chat->PreferredSize(), Vec2(1, 2));
  // The measure hook is shared by all texts, not held by this world, so it must be cleared or
  // later tests would measure 1 x 2. An empty function brings the built-in estimate back.
  SetTextMeasure({});
  EXPECT_EQ(chat->PreferredSize(0), Vec2(110, 40));
}
