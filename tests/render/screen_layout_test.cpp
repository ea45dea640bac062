// The menu, the HUD and the open shop keep every control on screen and clear of its neighbours at
// the window shapes players use (16:9, 4:3, 21:9, and a window resized while the scene runs).
// Controls and pictures that share a backdrop (the nearest parent with an image, or the canvas)
// must not overlap; a panel over the screen (settings, the consent dialog) is a backdrop of its
// own. What a canvas group makes invisible is not on screen; what a mask clips is only its visible part.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_query.h"
#include "game/ui/ui_element.h"
#include "tests/render/game_content_world.h"

namespace {

using engine::GameObject;
using engine::Rect;

struct Placed {
  const GameObject* object;
  const GameObject* backdrop;
  Rect rect;
};

const GameObject* BackdropOf(const GameObject* o) {
  for (engine::Transform* t = o->transform().parent(); t; t = t->parent()) {
    const GameObject* p = t->gameObject();
    if (p->GetComponent<engine::Image>() || p->GetComponent<engine::Canvas>()) return p;
  }
  return nullptr;
}

// The shown controls, and the texts that are not a control's own label.
std::vector<Placed> ShownElements(engine::World& world) {
  std::vector<Placed> out;
  for (engine::RectTransform* rt : world.FindObjectsOfType<engine::RectTransform>()) {
    const GameObject* o = rt->gameObject();
    // Event triggers are the hold buttons (the car's pedals and steering).
    bool control = o->GetComponent<engine::Button>() || o->GetComponent<engine::InputField>() ||
                   o->GetComponent<engine::Slider>() || o->GetComponent<engine::Dropdown>() ||
                   o->GetComponent<engine::EventTrigger>();
    const engine::Text* text = o->GetComponent<engine::Text>();
    engine::Transform* parent = o->transform().parent();
    bool label = parent && (parent->gameObject()->GetComponent<engine::Button>() ||
                            parent->gameObject()->GetComponent<engine::InputField>() ||
                            parent->gameObject()->GetComponent<engine::Dropdown>());
    bool standaloneText = text && !label && !text->text.empty();
    // Pictures (icons, rings, the aim) must keep clear of the controls too.
    const engine::Image* image = o->GetComponent<engine::Image>();
    bool stickPart = parent && parent->gameObject()->GetComponent<engine::Joystick>();
    bool picture = image && !image->sprite.empty() && !label && !stickPart;
    if (!control && !standaloneText && !picture) continue;
    if (engine::GroupAlpha(o) <= 0.001f) continue;
    Rect r = rt->screenRect();
    if (std::optional<Rect> clip = engine::ScreenClipOf(o)) {
      float x0 = std::max(r.x, clip->x), y0 = std::max(r.y, clip->y);
      float x1 = std::min(r.x + r.width, clip->x + clip->width), y1 = std::min(r.y + r.height, clip->y + clip->height);
      if (x1 - x0 < 0.5f || y1 - y0 < 0.5f) continue;
      r = Rect{x0, y0, x1 - x0, y1 - y0};
    }
    out.push_back({o, control || picture ? BackdropOf(o) : nullptr, r});
  }
  return out;
}

std::string Describe(const Placed& p) {
  return p.object->name() + " (" + std::to_string(int(p.rect.x)) + ", " + std::to_string(int(p.rect.y)) + ", " +
         std::to_string(int(p.rect.width)) + " x " + std::to_string(int(p.rect.height)) + ")";
}

bool Inside(const GameObject* o, const GameObject* panel) {
  for (const engine::Transform* t = &o->transform(); t; t = t->parent()) {
    if (t->gameObject() == panel) return true;
  }
  return false;
}

bool Overlap(const Rect& a, const Rect& b) {
  float ox = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  float oy = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return ox > 0.5f && oy > 0.5f;
}

// Every problem at one screen size, one line each.
std::string Problems(engine::World& world, float w, float h) {
  std::string out;
  std::vector<Placed> shown = ShownElements(world);
  for (const Placed& p : shown) {
    const Rect& r = p.rect;
    if (r.x < -0.5f || r.y < -0.5f || r.x + r.width > w + 0.5f || r.y + r.height > h + 0.5f) {
      out += "\n  off screen: " + Describe(p);
    }
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const Placed &a = shown[i], &b = shown[j];
      if (!a.backdrop || a.backdrop != b.backdrop) continue;
      if (Overlap(a.rect, b.rect)) out += "\n  overlap: " + Describe(a) + " and " + Describe(b);
    }
  }
  return out;
}

struct Screen {
  float w, h;
};
const Screen kScreens[] = {{1280, 720}, {1920, 1080}, {1024, 768}, {800, 600}, {1680, 720}, {2560, 1080}, {1280, 1024}};

void Step(engine::World& world, int frames) {
  for (int i = 0; i < frames; ++i) {
    world.input().BeginFrame();
    world.Frame(1.0f / 30);
  }
}

// The same scene resized frame by frame through every shape: nothing leaves the screen or collides.
void ExpectEveryShapeFits(engine::World& world, const char* scene) {
  for (const Screen& s : kScreens) {
    world.input().SetScreenSize({s.w, s.h});
    Step(world, 2);
    EXPECT_EQ(Problems(world, s.w, s.h), "") << scene << " at " << s.w << "x" << s.h;
  }
}

TEST(ScreenLayout, TheMenuFitsEveryWindowShape) {
  engine::log::SetQuiet(true);
  render_test::GameContentWorld game;
  game.world.input().SetScreenSize({1280, 720});
  ASSERT_TRUE(game.Load("Menu"));
  Step(game.world, 3);
  ExpectEveryShapeFits(game.world, "menu with the consent dialog");
  // The settings panel open over the menu.
  GameObject* canvas = game.world.Find("CanvasMenu");
  ASSERT_NE(canvas, nullptr);
  engine::Transform* settingsAt = canvas->transform().Find("PanelSetting");
  ASSERT_NE(settingsAt, nullptr);
  GameObject* settings = settingsAt->gameObject();
  if (GameObject* dialog = game.world.Find("PanelPrivacyPolicy")) dialog->SetActive(false);
  settings->SetActive(true);
  ExpectEveryShapeFits(game.world, "menu with its settings");
  // Open, the panel is drawn over everything it covers (its own contents aside); only the consent
  // dialog, while it asks, may be drawn over it.
  std::vector<engine::Graphic*> order = engine::DrawList(game.world);
  const Rect panel = engine::ui::Rect(settings)->screenRect();
  bool after = false;
  for (engine::Graphic* g : order) {
    engine::GameObject* o = g->gameObject();
    bool inside = false;
    for (engine::Transform* t = &o->transform(); t; t = t->parent()) {
      inside |= t->gameObject() == settings || t->gameObject()->name() == "PanelPrivacyPolicy";
    }
    if (o == settings) after = true;
    if (!after || inside) continue;
    const Rect r = g->screenRect();
    bool covers = r.x < panel.x + panel.width && panel.x < r.x + r.width && r.y < panel.y + panel.height &&
                  panel.y < r.y + r.height;
    EXPECT_FALSE(covers) << o->name() << " is drawn over the open settings panel";
  }
  EXPECT_TRUE(after) << "the settings panel is not drawn";
  engine::log::SetQuiet(false);
}

// The map at 1280 x 720 with the local person on foot; its HUD, or null.
game::UI_element* MapOnFoot(render_test::GameContentWorld& game) {
  game.world.input().SetScreenSize({1280, 720});
  if (!game.Load("Map")) return nullptr;
  game::UI_element* hud = game.SpawnLocalPerson();
  Step(game.world, 3);
  return hud;
}

TEST(ScreenLayout, TheHudFitsEveryWindowShape) {
  engine::log::SetQuiet(true);
  render_test::GameContentWorld game;
  game::UI_element* hud = MapOnFoot(game);
  ASSERT_NE(hud, nullptr);
  ExpectEveryShapeFits(game.world, "HUD on foot");
  // Driving: the car's controls in place of the on-foot ones, the get-out button shown.
  ASSERT_NE(hud->PanelVehicleControl.Get(), nullptr);
  hud->PanelPlayerControll->SetActive(false);
  hud->PanelVehicleControl->SetActive(true);
  hud->_ElementsControlPhone.ButtonVehicleUse->gameObject()->SetActive(true);
  ExpectEveryShapeFits(game.world, "HUD in a car");
  engine::log::SetQuiet(false);
}

// The shop open, on foot and in a car: its lists, figures and buttons fit every shape, and no part
// of the HUD shows over or under its dark column or its controls (the HUD's balance, rounds and
// exit keep to the corners the shop leaves free).
TEST(ScreenLayout, TheOpenShopKeepsTheHudOffItsPanel) {
  engine::log::SetQuiet(true);
  render_test::GameContentWorld game;
  game::UI_element* hud = MapOnFoot(game);
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(hud->PanelShop.Get(), nullptr);
  const GameObject* shop = hud->PanelShop.Get();
  engine::Transform* columnAt = shop->transform().Find("ShopColumn");
  ASSERT_NE(columnAt, nullptr);
  GameObject* column = columnAt->gameObject();

  auto expectClear = [&](const char* scene) {
    for (const Screen& s : kScreens) {
      game.world.input().SetScreenSize({s.w, s.h});
      Step(game.world, 2);
      EXPECT_EQ(Problems(game.world, s.w, s.h), "") << scene << " at " << s.w << "x" << s.h;
      std::vector<Placed> shown = ShownElements(game.world);
      std::vector<Placed> shopParts{{column, nullptr, engine::ui::Rect(column)->screenRect()}};
      for (const Placed& p : shown) {
        if (Inside(p.object, shop)) shopParts.push_back(p);
      }
      ASSERT_GT(shopParts.size(), 10u) << "the shop is not open";
      for (const Placed& p : shown) {
        if (Inside(p.object, shop)) continue;
        for (const Placed& q : shopParts) {
          EXPECT_FALSE(Overlap(p.rect, q.rect)) << scene << " at " << s.w << "x" << s.h << ": " << Describe(p)
                                                << " shows on the shop's " << Describe(q);
        }
      }
    }
  };
  hud->OpenShop();
  Step(game.world, 3);
  expectClear("the shop on foot");
  // What is veiled cannot be pressed either (automation included), until the shop closes.
  GameObject* chat = game.world.Find("ButtonChat");
  ASSERT_NE(chat, nullptr);
  EXPECT_FALSE(engine::GroupInteractable(chat));
  EXPECT_FALSE(engine::GroupBlocksRaycasts(chat));
  // Shut and opened again from a car: the car's controls stay off it too, and come back after.
  hud->OpenShop();
  hud->PanelPlayerControll->SetActive(false);
  hud->PanelVehicleControl->SetActive(true);
  hud->OpenShop();
  Step(game.world, 3);
  expectClear("the shop from a car");
  hud->OpenShop();
  Step(game.world, 2);
  EXPECT_FALSE(hud->PanelShop->activeSelf());
  bool carControlShown = false;
  for (const Placed& p : ShownElements(game.world)) carControlShown |= Inside(p.object, hud->PanelVehicleControl.Get());
  EXPECT_TRUE(carControlShown) << "the car's controls did not come back when the shop closed";
  EXPECT_TRUE(engine::GroupInteractable(chat));
  EXPECT_GT(engine::GroupAlpha(chat), 0.99f);
  engine::log::SetQuiet(false);
}

}  // namespace
