/*
 * Builds everything the shop needs in the scene before it is first shown: the column with its two
 * scroll lists, the figures and purchase controls, and a separate stage with its own camera for
 * the preview. BuildShop drives the work. It registers the cell template, adds a Shop to the HUD's
 * hidden panel and hands it references to each part as that part is made, so they are all set
 * before the component wakes. Only the category buttons are made here; the item cells are later
 * copied from the template, one per catalogue entry. The order of creation matters, because later
 * siblings lie on top of earlier ones.
 */
#include "game/shop/shop_build.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "engine/visual/camera.h"
#include "engine/visual/shape_visual.h"
#include "game/shop/shop.h"
#include "game/shop/shop_names.h"
#include "game/ui/ui_element.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
namespace ui = engine::ui;

using ui::Img;
using ui::kBottomRight;
using ui::kLeft;
using ui::kTopLeft;
using ui::Place;

// The stand sits high above the city, so the shop camera sees it against the sky alone.
const Vec3 kStandPosition{0, 400, 0};

// Cell plus spacing is the distance between two stops of a list: 70 for categories, 132 for items.
constexpr float kCategoryView = 420, kCategoryCell = 60, kCategorySpacing = 10;
constexpr float kItemView = 480, kItemCell = 120, kItemSpacing = 12;

// Indexed by category number, so the order must follow the catalogue: 0..4 weapon types, 5
// vehicles, 6 items. Raising kShopCategories without adding a label here leaves a null pointer at
// the end.
const char* const kCategoryLabels[kShopCategories] = {"Pistols", "SMG", "Shotguns", "Rifles",
                                                      "Launchers", "Cars", "Other"};

engine::Text* Label(engine::World& w, const char* name, GameObject* parent, std::string text, float size, Vec2 anchor,
                    Vec2 box, Vec2 pos, engine::Text::Align align = engine::Text::Align::MiddleLeft) {
  engine::Text* t = ui::Label(w, name, parent, std::move(text), size, anchor, box, pos);
  t->alignment = align;
  return t;
}

// A scroll list with its bar: the viewport at `pos`, the content stacked with padding so that every
// cell can be scrolled to the middle of the viewport.
ShopList List(engine::World& w, const char* scrollName, const char* contentName, const char* barName, GameObject* parent,
              Vec2 pos, Vec2 view, float cell, float spacing, bool fitContent) {
  engine::ScrollRect* s = ui::CreateScrollRect(w, scrollName, parent);
  Place(s->gameObject(), kLeft, view, pos);
  s->gameObject()->GetComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.25f);
  s->decelerationRate = 0.05f;
  engine::RectTransform* content = s->content.Get();
  content->gameObject()->SetName(contentName);
  auto* layout = content->gameObject()->AddComponent<engine::LayoutGroup>();
  layout->spacing = spacing;
  // Half of what the view leaves beside one cell, so the first and last cells can reach the middle
  // too. For categories that is (420 - 60) / 2 = 180: the content is 2 * 180 + 7 * 60 + 6 * 10 =
  // 840 high and scrolls by 420, exactly six steps of 70. This is what makes the evenly spaced bar
  // positions 1 - i / 6 land on cells.
  layout->paddingTop = layout->paddingBottom = (view.y - cell) / 2;
  layout->paddingLeft = layout->paddingRight = 10;
  layout->stretchChildren = true;
  layout->fitContent = fitContent;  // the item list's height is set by the shop when it reads a category

  GameObject* barObj = ui::CreateImage(w, barName, parent)->gameObject();
  // The bar is a sibling of the scroll area, placed 4 units to the right of it. The category bar
  // thus spans x 224 to 232, clear of the item list that starts at 250.
  Place(barObj, kLeft, Vec2(8, view.y), pos + Vec2(view.x + 4, 0));
  barObj->GetComponent<engine::Image>()->color = engine::Color(1, 1, 1, 0.15f);
  auto* bar = barObj->AddComponent<engine::Scrollbar>();
  // Value 1 must be the top, since the shop counts its positions down from 1 for the first cell.
  bar->direction = engine::Scrollbar::Direction::BottomToTop;
  s->verticalScrollbar = bar;

  ShopList l;
  l.content = content;
  l.scroll = s;
  l.bar = bar;
  // Repeats the layout's own numbers for the shop, which sets the item list's height itself. The
  // two must agree: three item cells need 2 * 180 + 3 * 120 + 2 * 12 = 744.
  l.spacing = spacing;
  l.padding = (view.y - cell) / 2;
  return l;
}

GameObject* BuildCell(engine::World& w) {
  GameObject* cell = w.CreateObject("CellObject");
  ui::Rect(cell)->SetSize(Vec2(300, kItemCell));
  engine::Image* back = cell->AddComponent<engine::Image>();
  back->color = engine::Color(0.22f, 0.24f, 0.28f, 1);
  cell->AddComponent<engine::Button>()->targetGraphic = back;
  // The icon must be created before the name: the shop finds it as child 0 of the cell.
  engine::Image* icon = ui::CreateImage(w, "Icon", cell);
  Place(icon->gameObject(), Vec2(0.5f, 0.45f), Vec2(256, 128), Vec2(0));
  // Lets a press on the picture reach the cell's button behind it.
  icon->raycastTarget = false;
  icon->preserveAspect = true;
  // Scaled by 0.7 the picture measures about 179 x 90, which fits the 300 x 120 cell.
  icon->transform().SetLocalScale(Vec3(0.7f, 0.7f, 1));  // the native 256 x 128 picture inside the cell
  engine::Text* name = ui::CreateText(w, "Text", cell, "", 14);
  Place(name->gameObject(), Vec2(0.5f, 1), Vec2(280, 20), Vec2(0, -4));
  name->alignment = engine::Text::Align::MiddleCenter;
  return cell;
}

void BuildStand(engine::World& w, Shop& shop) {
  // The stage is a root object, not a child of the panel, so hiding the panel does not hide it.
  GameObject* stage = w.CreateObject("ShopStage");
  stage->transform().SetPosition(kStandPosition);
  GameObject* floor = w.CreateObject("ShopStageFloor", stage);
  floor->transform().SetLocalPosition(Vec3(0, -0.75f, 0));
  floor->AddComponent<engine::ShapeVisual>(engine::Shape::Cylinder, Vec3(3.2f, 0.2f, 3.2f), Vec4(0.32f, 0.33f, 0.36f, 1));
  GameObject* wall = w.CreateObject("ShopStageWall", stage);
  wall->transform().SetLocalPosition(Vec3(0, 1, 6));
  wall->AddComponent<engine::ShapeVisual>(engine::Shape::Box, Vec3(30, 12, 0.2f), Vec4(0.16f, 0.17f, 0.2f, 1));
  GameObject* stand = w.CreateObject("PointSubject", stage);
  stand->transform().SetLocalEulerAngles(Vec3(0, Shop::kStandYaw, 0));
  shop.PointSubject = stand;

  // The camera looks along +z; the stand shows right of the middle, clear of the lists.
  GameObject* camObj = w.CreateObject("CameraShop", stage);
  // The stand is 1.9 to the right of the camera and 6.5 ahead. With a 40 degree vertical view at
  // 16:9 that puts it at roughly 70% of the screen's width, while the column covers the left half.
  // The 13 degree tilt points almost at the stand, 1.6 below.
  camObj->transform().SetLocalPosition(Vec3(-1.9f, 1.6f, -6.5f));
  camObj->transform().SetLocalEulerAngles(Vec3(13, 0, 0));
  auto* cam = camObj->AddComponent<engine::Camera>();
  cam->fieldOfView = 40;
  // Reaches the back wall 12.5 ahead but ends far short of the city some 400 units below.
  cam->farClipPlane = 60;
  cam->depth = 5;
  // Starts off; the shop switches it on and off as the panel is shown and hidden.
  cam->SetEnabled(false);
  shop.CameraShop = cam;
}

}  // namespace

void RegisterShopCellTemplate(engine::World& world) {
  // The check makes repeated calls harmless. BuildCell is handed over as a function, not called
  // here.
  if (!world.resources().HasTemplate(kShopCellTemplate)) world.resources().RegisterTemplate(kShopCellTemplate, BuildCell);
}

// Expects PanelShop to be still hidden, and one call per HUD: there is no check for an earlier
// build, so a second call would add another Shop, column and stage. Without the panel it returns
// before creating or registering anything.
Shop* BuildShop(engine::World& w, UI_element& hud) {
  GameObject* panel = hud.PanelShop.Get();
  if (!panel) return nullptr;
  RegisterShopCellTemplate(w);
  // The panel itself stays see-through, so the preview shows; it still takes every press.
  if (auto* back = panel->GetComponent<engine::Image>()) back->color = engine::Color(0, 0, 0, 0);

  // Shop goes on the panel while it is hidden: it wakes on the first showing.
  Shop* shop = panel->AddComponent<Shop>();
  shop->CellTemplate = kShopCellTemplate;

  // Made before the lists so that it lies behind them.
  GameObject* column = Img(w, "ShopColumn", panel, kTopLeft, Vec2(640, 720), Vec2(0), engine::Color(0.08f, 0.09f, 0.11f, 0.94f))
                           ->gameObject();
  ui::Rect(column)->anchorMax = Vec2(0, 1);  // full height
  // With the anchors stretched vertically, the 0 is the difference from the panel's height, not a
  // height of its own. It replaces the 720 given above, so taller screens are covered as well.
  ui::Rect(column)->sizeDelta = Vec2(640, 0);

  shop->TypeObject = List(w, "ScrollTypeObject", "ContentTypeObject", "ScrollbarTypeObject", panel, Vec2(20, 0),
                          Vec2(200, kCategoryView), kCategoryCell, kCategorySpacing, true);
  // The listeners hold a Ref and test it before use, so a press after the shop is destroyed does
  // nothing. Each captures its own c by value.
  engine::Ref<Shop> self(shop);
  for (int c = 0; c < kShopCategories; ++c) {
    engine::Button* b = ui::CreateButton(w, ShopCategoryButtonName(c), shop->TypeObject.content->gameObject(),
                                         kCategoryLabels[c]);
    ui::Rect(b->gameObject())->SetSize(Vec2(180, kCategoryCell));
    b->gameObject()->GetComponent<engine::Image>()->color = engine::Color(0.85f, 0.85f, 0.88f, 1);
    b->onClick.AddListener([self, c] {
      if (self) self->SelectCategory(c);
    });
  }
  shop->SelectObject = List(w, "ScrollObject", "ContentSelectObject", "ScrollbarObject", panel, Vec2(250, 0),
                            Vec2(340, kItemView), kItemCell, kItemSpacing, false);

  // Figures, price, stock and the action button on the right.
  GameObject* figures = ui::CreatePanel(w, "PanelParameters", panel);
  Place(figures, kBottomRight, Vec2(420, 160), Vec2(-20, -105));
  figures->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.55f);
  shop->ParametrsIcon = Img(w, "ParametrsIcon", figures, kTopLeft, Vec2(48, 150), Vec2(10, 5), engine::kColorWhite);
  shop->IconParametrsWeapon = engine::Sprite{"Icons/Shop/IconParametrsWeapon", {48, 150}};
  shop->IconParametrsVehicle = engine::Sprite{"Icons/Shop/IconParametrsVehicle", {48, 150}};
  // The names here and the two reference arrays below are matched by index, in the order first,
  // second, third figure. Keep all four in step.
  const char* textNames[] = {"TemtParametersFirst", "TextParametersSecond", "TextParametersThird"};
  const char* barNames[] = {"ImageParametersFirst", "ImageParametersSecond", "ImageParametersThird"};
  engine::Ref<engine::Text>* textRefs[] = {&shop->TemtParametersFirst, &shop->TextParametersSecond,
                                           &shop->TextParametersThird};
  engine::Ref<engine::Image>* barRefs[] = {&shop->ImageParametersFirst, &shop->ImageParametersSecond,
                                           &shop->ImageParametersThird};
  for (int i = 0; i < 3; ++i) {
    // Rows start at 14, 62 and 110. The extra 7 centres the 16 high bar on the 30 high text.
    const float y = 14 + 48.0f * static_cast<float>(i);
    *textRefs[i] = Label(w, textNames[i], figures, "", 20, kTopLeft, Vec2(110, 30), Vec2(70, y));
    Img(w, "BarBack", figures, kTopLeft, Vec2(220, 16), Vec2(185, y + 7), engine::Color(1, 1, 1, 0.15f))
        ->raycastTarget = false;
    engine::Image* bar = Img(w, barNames[i], figures, kTopLeft, Vec2(220, 16), Vec2(185, y + 7), engine::kColorYellow);
    // The fill amount is the share of the width drawn, so 0.5 shows 110 of the 220 units. It
    // starts empty, with the faint backing behind it showing the full length.
    bar->type = engine::Image::Type::Filled;
    bar->fillMethod = engine::Image::FillMethod::Horizontal;
    bar->SetFillAmount(0);
    bar->raycastTarget = false;
    *barRefs[i] = bar;
  }
  shop->PanelParameters = figures;

  // Price and stock end 240 from the right edge, 20 clear of the button, which takes up 20 to 220.
  // Both stay below the figures panel, which begins 105 above the bottom.
  shop->TextPrice = Label(w, "TextPrice", panel, "", 30, kBottomRight, Vec2(200, 36), Vec2(-240, -56),
                          engine::Text::Align::MiddleRight);
  shop->TextPrice->color = engine::kColorYellow;
  shop->TextAmmunition = Label(w, "TextAmmunition", panel, "", 22, kBottomRight, Vec2(200, 28), Vec2(-240, -22),
                               engine::Text::Align::MiddleRight);
  // The label starts empty, since the shop sets it with each state of the button.
  engine::Button* use = ui::Btn(w, "ButtonUse", panel, "", kBottomRight, Vec2(200, 70), Vec2(-20, -20));
  use->gameObject()->GetComponent<engine::Image>()->color = engine::Color(0.3f, 0.75f, 0.35f, 1);
  shop->ButtonUse = use;

  // The close button stays on top of everything the shop added, left of the HUD's money text
  // (whose animation tells of a refused purchase).
  if (engine::Transform* close = panel->transform().Find("ButtonCloseShop")) {
    // Detaching and attaching again makes the button the panel's last child, and so the topmost.
    // Place then moves it to 280 from the right edge, past the money text that reaches to 262.
    close->SetParent(nullptr, false);
    close->SetParent(&panel->transform(), false);
    Place(close->gameObject(), ui::kTopRight, Vec2(120, 50), Vec2(-280, 12));
  }
  BuildStand(w, *shop);
  return shop;
}

}  // namespace game
