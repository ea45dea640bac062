/*
 * Fills a world with sample content: a street grid with buildings, cars and people, a menu, and a
 * game HUD. Small helpers create an object, attach its component and return a pointer, and the
 * larger builders chain them; BuildCity also calls BuildCar for its parked cars. One random
 * generator, seeded from the options, feeds the whole city, so adding, removing or moving a draw
 * changes what comes after it. The menu and HUD use fixed layouts and sample values, and no click
 * handlers are attached here.
 */
#include "render/demo/demo_scene.h"

#include <string>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/visual/camera.h"
#include "engine/visual/figure.h"
#include "engine/visual/light.h"
#include "engine/visual/name_plate.h"
#include "engine/visual/render_settings.h"
#include "engine/visual/shape_visual.h"
#include "engine/visual/skid_marks.h"

namespace render::demo {

using namespace engine;

namespace {

// The size goes into the shape and the transform is not scaled, so children of a piece are placed
// in plain, unscaled units relative to its centre.
GameObject* Piece(World& w, const char* name, GameObject* parent, Vec3 pos, Shape shape, Vec3 size, Vec4 color) {
  GameObject* o = w.CreateObject(name, parent);
  o->transform().SetLocalPosition(pos);
  o->AddComponent<ShapeVisual>(shape, size, color);
  return o;
}

// The base is the centre of the footprint at ground level. The box is centred on its object, so it
// is raised by half its height, and child heights run from -size.y / 2 to +size.y / 2.
void Building(World& w, GameObject* parent, Vec3 base, Vec3 size, Vec4 color, Random& rnd) {
  GameObject* b = Piece(w, "Building", parent, base + Vec3(0, size.y * 0.5f, 0), Shape::Box, size, color);
  // Rows of dark windows on the two street-facing sides, a roof rim on top.
  Vec4 glass(0.15f, 0.2f, 0.28f, 1);
  // A height of 20 gives 6 floors and bands 1 to 5, at local heights -6.8 to 6.0. Starting at 1
  // leaves the foot of the building without a band.
  int floors = int(size.y / 3.2f);
  for (int f = 1; f < floors; f += 1) {
    float y = -size.y * 0.5f + f * 3.2f;
    // One band round all four walls: a single shape per floor keeps the vertex count down.
    GameObject* band = w.CreateObject("Windows", b);
    band->transform().SetLocalPosition({0, y, 0});
    // The extra 0.06 makes the glass stand out 0.03 from each wall; at equal size the two surfaces
    // would coincide. The wall box already casts nearly the same shadow, so the band casts none.
    band->AddComponent<ShapeVisual>(Shape::Box, Vec3(size.x + 0.06f, 1.3f, size.z + 0.06f), glass)->castShadows = false;
  }
  Vec4 rim = color * 0.8f;
  // The multiplication darkens alpha along with the colour, so it is set back to opaque.
  rim.a = 1;
  Piece(w, "Roof", b, {0, size.y * 0.5f + 0.25f, 0}, Shape::Box, {size.x + 0.4f, 0.5f, size.z + 0.4f}, rim);
  // The draw happens for each building, with or without a box. The box spans 0.2 to 2.2 above the
  // wall top, so its foot sinks into the 0.5 high rim and leaves no gap.
  if (rnd.Value() < 0.4f) {
    Piece(w, "RoofBox", b, {size.x * 0.2f, size.y * 0.5f + 1.2f, -size.z * 0.15f}, Shape::Box, {3, 2, 3},
          Vec4(0.55f, 0.55f, 0.55f, 1));
  }
}

// The anchor is a fraction of the parent and the position is an offset from it, so callers
// anchored at 1 pass negative offsets to stay inside.
RectTransform* Ui(World& w, const char* name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos) {
  GameObject* o = w.CreateObject(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->Place(anchor, size, pos);
  return rt;
}

Image* Panel(World& w, const char* name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos, Color color,
             const char* sprite = "") {
  auto* img = Ui(w, name, parent, anchor, size, pos)->gameObject()->AddComponent<Image>();
  img->color = color;
  img->sprite.name = sprite;
  return img;
}

// The text stretches over its parent, so its area is set by sizing the parent. That is why callers
// without a panel first make an empty Ui box for it.
Text* Label(World& w, GameObject* parent, const std::string& text, float size, Text::Align align, Color color = kColorWhite) {
  GameObject* o = w.CreateObject("Text", parent);
  o->AddComponent<RectTransform>()->Stretch(8);
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->alignment = align;
  t->color = color;
  return t;
}

// The button's own image serves as its target graphic. The caller gets the button back and has to
// add any click listener itself.
Button* MakeButton(World& w, const char* name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos,
                   const std::string& label, Color color) {
  Image* img = Panel(w, name, parent, anchor, size, pos, color, "UISprite");
  auto* b = img->gameObject()->AddComponent<Button>();
  b->targetGraphic = img;
  Label(w, img->gameObject(), label, 26, Text::Align::MiddleCenter);
  return b;
}

GameObject* CanvasRoot(World& w, const char* name) {
  GameObject* c = w.CreateObject(name);
  c->AddComponent<Canvas>();
  return c;
}

}  // namespace

// The origin lies on the ground at the middle of the car and the nose points along +z. The body
// spans heights 0.35 to 0.95 and the cabin starts at 0.925, so the two overlap slightly and show
// no gap.
GameObject* BuildCar(World& w, float r, float g, float b) {
  GameObject* car = w.CreateObject("Car");
  car->SetLayer(9);
  Vec4 paint(r, g, b, 1), dark(0.08f, 0.08f, 0.09f, 1), glass(0.25f, 0.35f, 0.45f, 1);
  Piece(w, "Body", car, {0, 0.65f, 0}, Shape::Box, {1.8f, 0.6f, 4.2f}, paint);
  Piece(w, "Cabin", car, {0, 1.2f, -0.25f}, Shape::Box, {1.6f, 0.55f, 2.1f}, paint);
  Piece(w, "Windshield", car, {0, 1.2f, 0.82f}, Shape::Box, {1.5f, 0.48f, 0.06f}, glass);
  Piece(w, "RearWindow", car, {0, 1.2f, -1.32f}, Shape::Box, {1.5f, 0.45f, 0.06f}, glass);
  // One box serves both sides: at 1.62 wide it stands out 0.01 from each side of the 1.6 cabin,
  // while its shorter length keeps its ends hidden inside.
  Piece(w, "SideWindows", car, {0, 1.2f, -0.25f}, Shape::Box, {1.62f, 0.4f, 1.8f}, glass)->GetComponent<ShapeVisual>()->castShadows = false;
  Piece(w, "Bumper", car, {0, 0.45f, 2.12f}, Shape::Box, {1.82f, 0.25f, 0.12f}, dark);
  Piece(w, "BumperRear", car, {0, 0.45f, -2.12f}, Shape::Box, {1.82f, 0.25f, 0.12f}, dark);
  // The lamps are centred just beyond the body's ends at 2.1 and are unlit, so their colour does
  // not depend on the sun.
  for (float x : {-0.65f, 0.65f}) {
    Piece(w, "Headlight", car, {x, 0.72f, 2.11f}, Shape::Box, {0.35f, 0.15f, 0.04f}, Vec4(1, 1, 0.85f, 1))
        ->GetComponent<ShapeVisual>()->unlit = true;
    Piece(w, "TailLight", car, {x, 0.75f, -2.11f}, Shape::Box, {0.3f, 0.12f, 0.04f}, Vec4(0.9f, 0.05f, 0.05f, 1))
        ->GetComponent<ShapeVisual>()->unlit = true;
  }
  const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
  for (int i = 0; i < 4; ++i) {
    // The index encodes the corner: odd is right, and below 2 is front. So 0 gives (-0.85, 1.35)
    // for WheelFL and 3 gives (0.85, -1.35) for WheelRR; the order of names must match.
    float x = (i % 2) ? 0.85f : -0.85f, z = (i < 2) ? 1.35f : -1.35f;
    // The wheel object steers; its first child, the model, spins (as the vehicle physics expects).
    GameObject* wheel = w.CreateObject(names[i], car);
    // The height equals the tyre's radius, half of 0.72, so the wheel just touches the ground at
    // 0.
    wheel->transform().SetLocalPosition({x, 0.36f, z});
    GameObject* model = w.CreateObject("Model", wheel);
    auto* tyre = model->AddComponent<ShapeVisual>(Shape::Cylinder, Vec3(0.72f, 0.26f, 0.72f), dark);
    tyre->rotation = Euler(0, 0, 90);  // axle along x
    // After the turn its 0.3 side lies along the axle, against a tyre width of 0.26, so it shows
    // by 0.02 on both faces.
    auto* hub = model->AddComponent<ShapeVisual>(Shape::Box, Vec3(0.28f, 0.3f, 0.1f), Vec4(0.7f, 0.7f, 0.72f, 1));
    hub->rotation = Euler(0, 0, 90);  // a spoke, so a spinning wheel shows it
  }
  return car;
}

// The city covers 0 to extent on x and z, with one corner at the origin. The returned object is
// the player's figure, not the city root.
GameObject* BuildCity(World& w, const CityOptions& o) {
  Random rnd(o.seed);
  RenderSettings& rs = RenderSettings::Of(w);
  rs.shadows = true;

  GameObject* sun = w.CreateObject("Directional Light");
  sun->transform().SetEulerAngles({50, -35, 0});
  auto* light = sun->AddComponent<Light>();
  // The option acts through the light alone; the shadow setting above stays on either way.
  light->shadows = o.shadows ? LightShadows::Soft : LightShadows::None;

  GameObject* city = w.CreateObject("City");
  float extent = o.blocks * o.blockSize;
  float road = 10;
  // The extra 400 carries the ground 200 past the city on each side.
  Piece(w, "Ground", city, {extent * 0.5f, 0, extent * 0.5f}, Shape::Quad, {extent + 400, 1, extent + 400},
        Vec4(0.36f, 0.42f, 0.30f, 1));
  // Streets on the block lines, with white centre dashes.
  for (int i = 0; i <= o.blocks; ++i) {
    float c = i * o.blockSize;
    // The flat layers sit at slightly different heights, 0.01 and 0.012 for crossing streets and
    // 0.02 for dashes. At equal heights the overlapping surfaces would flicker against each other.
    Piece(w, "Street", city, {c, 0.01f, extent * 0.5f}, Shape::Quad, {road, 1, extent + road}, Vec4(0.22f, 0.22f, 0.24f, 1));
    Piece(w, "Street", city, {extent * 0.5f, 0.012f, c}, Shape::Quad, {extent + road, 1, road}, Vec4(0.22f, 0.22f, 0.24f, 1));
    // Dashes 2.5 long repeat every 8, which leaves gaps of 5.5.
    for (float d = 4; d < extent; d += 8) {
      Piece(w, "Dash", city, {c, 0.02f, d}, Shape::Quad, {0.2f, 1, 2.5f}, Vec4(0.9f, 0.9f, 0.85f, 1));
      Piece(w, "Dash", city, {d, 0.02f, c}, Shape::Quad, {2.5f, 1, 0.2f}, Vec4(0.9f, 0.9f, 0.85f, 1));
    }
  }
  // Blocks: a pavement and two to four buildings each.
  const Vec4 palette[] = {{0.78f, 0.72f, 0.62f, 1}, {0.62f, 0.58f, 0.55f, 1}, {0.70f, 0.45f, 0.38f, 1},
                          {0.55f, 0.60f, 0.66f, 1}, {0.85f, 0.82f, 0.75f, 1}, {0.48f, 0.50f, 0.52f, 1}};
  for (int bx = 0; bx < o.blocks; ++bx) {
    for (int bz = 0; bz < o.blocks; ++bz) {
      Vec3 c((bx + 0.5f) * o.blockSize, 0, (bz + 0.5f) * o.blockSize);
      // Half a road is lost on each side. With blocks of 60, inner is 50 and lot is 22; quarter
      // centres lie 11.5 from the middle, so a full-size building spans 0.5 to 22.5. That leaves 1
      // between neighbours and 2.5 of free pavement at the edge.
      float inner = o.blockSize - road;
      // The slab is 0.16 thick and centred at 0.08, so its top is at 0.16, the base height used
      // for buildings and lamp posts below.
      Piece(w, "Pavement", city, c + Vec3(0, 0.08f, 0), Shape::Box, {inner, 0.16f, inner}, Vec4(0.6f, 0.6f, 0.58f, 1));
      float lot = (inner - 6) * 0.5f;
      for (int q = 0; q < 4; ++q) {
        // Each quarter is skipped independently, so the number of buildings varies from block to
        // block. A skipped quarter uses up just this one draw.
        if (rnd.Value() < 0.15f) continue;  // a little square of grass
        // q % 2 picks the side along x and q / 2 the side along z, so 0 to 3 visit the four
        // quarters.
        Vec3 qc = c + Vec3((q % 2 ? 0.5f : -0.5f) * (lot + 1), 0.16f, (q / 2 ? 0.5f : -0.5f) * (lot + 1));
        float h = rnd.Range(8.0f, 40.0f);
        Building(w, city, qc, {lot * rnd.Range(0.75f, 1.0f), h, lot * rnd.Range(0.75f, 1.0f)},
                 palette[rnd.Range(0, 5)], rnd);
      }
      // A lamp post on a corner.
      Vec3 lp = c + Vec3(inner * 0.5f - 0.6f, 0.16f, inner * 0.5f - 0.6f);
      // The post is 5 high and centred, so its top is at local 2.5; the lamp at 2.6 sits on it and
      // overlaps it.
      GameObject* lamp = Piece(w, "LampPost", city, lp + Vec3(0, 2.5f, 0), Shape::Cylinder, {0.15f, 5, 0.15f}, Vec4(0.2f, 0.2f, 0.22f, 1));
      Piece(w, "Lamp", lamp, {0, 2.6f, 0}, Shape::Sphere, {0.45f, 0.45f, 0.45f}, Vec4(1, 0.95f, 0.7f, 1))
          ->GetComponent<ShapeVisual>()->unlit = true;
    }
  }
  // Parked cars along the streets.
  const Vec3 paints[] = {{0.8f, 0.1f, 0.1f}, {0.1f, 0.3f, 0.8f}, {0.9f, 0.9f, 0.9f}, {0.15f, 0.15f, 0.15f},
                         {0.9f, 0.7f, 0.1f}, {0.2f, 0.6f, 0.3f}};
  for (int i = 0; i <= o.blocks; ++i) {
    // The count applies to a line index, not to a single street: each car picks at random between
    // the two streets that share that index.
    for (int k = 0; k < o.carsPerStreet; ++k) {
      Vec3 p = paints[rnd.Range(0, 5)];
      GameObject* car = BuildCar(w, p.x, p.y, p.z);
      car->SetName("Vehicle");
      float along = rnd.Range(5.0f, extent - 5);
      bool xStreet = rnd.Value() < 0.5f;
      // An offset of 3 from the centre line puts a car 1.8 wide between 2.1 and 3.9, inside the
      // road's half width of 5. The 90 degree turn lays its length along x.
      if (xStreet) car->transform().SetPositionAndRotation({along, 0, i * o.blockSize + 3}, Euler(0, 90, 0));
      else car->transform().SetPositionAndRotation({i * o.blockSize - 3, 0, along}, Euler(0, 0, 0));
    }
  }
  SkidMarks* skids = w.CreateObject("Skidmarks")->AddComponent<SkidMarks>();
  int last = -1;
  for (int i = 0; i < 30; ++i) {
    float t = float(i) * 0.4f;
    // Each mark receives the previous call's result, which chains the marks into one strip; -1
    // means there is no mark before the first. Thirty marks at steps of 0.4 run 11.6 along z while
    // swaying up to 2 sideways.
    last = skids->AddSkidMark({2 * o.blockSize + 2 + std::sin(t * 0.3f) * 2, 0.02f, o.blockSize + 5 + t}, kUp, 0.8f, last);
  }

  // People: a few walking figures with name plates, and the player.
  for (int i = 0; i < o.people; ++i) {
    // Numbering starts at 2 because the player created below is Player 1.
    GameObject* p = w.CreateObject("Player " + std::to_string(i + 2));
    p->transform().SetPositionAndRotation({o.blockSize + rnd.Range(-4.0f, 4.0f), 0.16f, o.blockSize + 8 + 3.0f * float(i)},
                                          Euler(0, rnd.Range(0.0f, 360.0f), 0));
    auto* f = p->AddComponent<Figure>();
    f->pose.speed = rnd.Range(0.0f, 1.0f);
    f->shirtColor = Vec4(rnd.Range(0.1f, 0.9f), rnd.Range(0.1f, 0.9f), rnd.Range(0.1f, 0.9f), 1);
    auto* plate = p->AddComponent<NamePlate>();
    plate->text = "Player " + std::to_string(i + 2);
    plate->fill = rnd.Range(0.2f, 1.0f);
  }
  GameObject* player = w.CreateObject("Player 1");
  player->transform().SetPositionAndRotation({o.blockSize, 0, o.blockSize - 4}, Euler(0, 20, 0));
  auto* me = player->AddComponent<Figure>();
  me->pose.speed = 0.6f;
  me->shirtColor = Vec4(0.85f, 0.25f, 0.2f, 1);

  GameObject* cam = w.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  auto* camera = cam->AddComponent<Camera>();
  camera->farClipPlane = o.farClip;
  camera->fieldOfView = 60;
  // The offset is in world axes and ignores the player's 20 degree turn. The position must be set
  // before LookAt, which aims from where the camera stands.
  Vec3 eye = player->transform().position() + Vec3(-1.2f, 2.4f, -4.5f);
  cam->transform().SetPosition(eye);
  cam->transform().LookAt(player->transform().position() + Vec3(0, 1.4f, 6));
  return player;
}

GameObject* BuildMenu(World& w) {
  RenderSettings::Of(w);
  GameObject* canvas = CanvasRoot(w, "Canvas");
  Panel(w, "Background", canvas, {0.5f, 0.5f}, {4000, 4000}, {0, 0}, Color(0.12f, 0.15f, 0.22f, 1));
  Image* panel = Panel(w, "PanelMenu", canvas, {0.5f, 0.5f}, {620, 560}, {0, 0}, Color(0.2f, 0.24f, 0.33f, 0.95f), "UISprite");
  GameObject* p = panel->gameObject();
  RectTransform* title = Ui(w, "Title", p, {0.5f, 0}, {600, 80}, {0, 50});
  Label(w, title->gameObject(), "<color=yellow>OPEN</color> <b>CITY</b>", 48, Text::Align::MiddleCenter);

  Image* field = Panel(w, "InputNamePlayer", p, {0.5f, 0}, {460, 64}, {0, 150}, kColorWhite, "UISprite");
  auto* input = field->gameObject()->AddComponent<InputField>();
  Text* typed = Label(w, field->gameObject(), "", 26, Text::Align::MiddleLeft, kColorBlack);
  // The typed text and the hint cover the same field. Label names both objects Text, so the hint
  // is renamed to tell them apart.
  Text* placeholder = Label(w, field->gameObject(), "Enter name...", 26, Text::Align::MiddleLeft, Color(0.5f, 0.5f, 0.5f, 1));
  placeholder->gameObject()->SetName("Placeholder");
  input->textComponent = typed;
  input->placeholder = placeholder;

  MakeButton(w, "ButtonStartGame", p, {0.5f, 0}, {460, 70}, {0, 240}, "START", Color(0.2f, 0.65f, 0.3f, 1));
  MakeButton(w, "ButtonOfflineMode", p, {0.5f, 0}, {460, 70}, {0, 325}, "OFFLINE", Color(0.25f, 0.45f, 0.8f, 1));

  Image* track = Panel(w, "SliderDistRendering", p, {0.5f, 0}, {360, 26}, {-50, 420}, Color(0.1f, 0.1f, 0.12f, 1), "UISprite");
  auto* slider = track->gameObject()->AddComponent<Slider>();
  // The range comes first so that 500 is set against 100 to 1000. The caption below is fixed text,
  // not linked to the slider, so a new start value needs a new caption.
  slider->SetRange(100, 1000);
  slider->SetValue(500);
  RectTransform* lab = Ui(w, "DistRendering", p, {0.5f, 0}, {140, 40}, {200, 420});
  Label(w, lab->gameObject(), "500 m.", 24, Text::Align::MiddleLeft);
  RectTransform* money = Ui(w, "TextMoney", canvas, {1, 0}, {300, 60}, {-170, 40});
  Label(w, money->gameObject(), "<color=#FFD700>$</color> 12500", 34, Text::Align::MiddleRight);

  // Language choice and the server list with its scroll bar.
  Dropdown* lang = ui::CreateDropdown(w, "DropdownLanguage", p);
  ui::Rect(lang->gameObject())->Place({0.5f, 0}, {460, 50}, {0, 500});
  lang->AddOptions({"English", "Русский"});
  if (auto* caption = lang->captionText.Get()) {
    caption->fontSize = 24;
    caption->color = kColorBlack;
  }
  // Selects by index, so the options have to be added first.
  lang->SetValue(0);

  ScrollRect* list = ui::CreateScrollRect(w, "ServerList", canvas);
  ui::Rect(list->gameObject())->Place({0, 0.5f}, {300, 420}, {175, 0});
  RectTransform* content = list->content.Get();
  // Twelve rows at a pitch of 56 make 672, taller than the 420 list, so there is something to
  // scroll. The count and pitch must match the loop: the last row is centred at 644 and ends at
  // 669.
  content->sizeDelta = Vec2(0, 12 * 56.0f);
  for (int i = 0; i < 12; ++i) {
    Image* row = Panel(w, "ButtonServer", content->gameObject(), {0.5f, 0}, {280, 50}, {0, 28 + 56.0f * float(i)},
                       Color(0.25f, 0.3f, 0.42f, 1), "UISprite");
    Label(w, row->gameObject(), "Server " + std::to_string(i + 1) + "  <color=#7CFC00>" + std::to_string(3 + i) +
                                    "/50</color>", 20, Text::Align::MiddleLeft);
  }
  // The bar is a child of the list, not of its content, so it stays in place while the rows move.
  Image* barImg = Panel(w, "Scrollbar", list->gameObject(), {1, 0.5f}, {12, 420}, {-6, 0}, Color(0, 0, 0, 0.35f));
  auto* bar = barImg->gameObject()->AddComponent<Scrollbar>();
  list->verticalScrollbar = bar;
  return canvas;
}

// Pieces are anchored to the corners, or to the centre for the aim mark, so they keep their
// distance from those points when the canvas size changes.
GameObject* BuildHud(World& w) {
  GameObject* canvas = CanvasRoot(w, "HUD");
  RectTransform* hp = Ui(w, "TextPlayerHP", canvas, {0, 0}, {260, 50}, {150, 40});
  Label(w, hp->gameObject(), "<color=red>+</color> 100", 34, Text::Align::MiddleLeft);
  RectTransform* money = Ui(w, "TextPlayerMoney", canvas, {1, 0}, {300, 50}, {-170, 40});
  Label(w, money->gameObject(), "<color=yellow>$</color> 2500", 34, Text::Align::MiddleRight);
  Panel(w, "ImageAim", canvas, {0.5f, 0.5f}, {10, 10}, {0, 0}, Color(1, 1, 1, 0.9f), "Circle");
  Image* ring = Panel(w, "TimeFreeMoney", canvas, {1, 0}, {60, 60}, {-60, 110}, Color(1, 0.85f, 0.2f, 0.9f), "Ring");
  // The fill amount takes effect on a filled image; here 0.35 shows about a third of the ring.
  ring->type = Image::Type::Filled;
  ring->SetFillAmount(0.35f);
  // The two sticks mirror each other: a 260 square centred 190 from both edges leaves a margin of
  // 60.
  Image* move = Panel(w, "MoveJoystick", canvas, {0, 1}, {260, 260}, {190, -190}, Color(1, 1, 1, 0.25f), "JoystickBack");
  move->gameObject()->AddComponent<Joystick>();
  Image* look = Panel(w, "RotationJoystick", canvas, {1, 1}, {260, 260}, {-190, -190}, Color(1, 1, 1, 0.18f), "JoystickBack");
  look->gameObject()->AddComponent<Joystick>();
  const char* names[] = {"ButtonJump", "ButtonCrouch", "ButtonSelectWeapon", "ButtonPunch"};
  const char* labels[] = {"JUMP", "CROUCH", "WEAPON", "HIT"};
  for (int i = 0; i < 4; ++i) {
    // Lays the buttons out two by two: i % 2 steps sideways and i / 2 steps vertically, from
    // (-420, -110) for 0 to (-545, -235) for 3. A step of 125 leaves 15 between buttons, and the
    // first column stays 45 clear of the right stick. The names and labels arrays share the index,
    // so they must keep the same order.
    MakeButton(w, names[i], canvas, {1, 1}, {110, 110}, {-420 - 125.0f * float(i % 2), -110 - 125.0f * float(i / 2)},
               labels[i], Color(0.1f, 0.1f, 0.1f, 0.55f));
  }
  return canvas;
}

}  // namespace render::demo
