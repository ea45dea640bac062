#include "game/ui/hud_build.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "game/character/button_input.h"
#include "game/character/elements_control_phone.h"
#include "game/ui/localization.h"
#include "game/ui/test_game.h"
#include "game/ui/ui_element.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;

// A hold button of the vehicle panel: a picture with ButtonInput (which adds its EventTrigger).
void HoldButton(engine::World& w, const char* name, GameObject* parent, Vec2 anchor, Vec2 pos) {
  engine::Image* i = ui::Img(w, name, parent, anchor, Vec2(110, 110), pos, engine::Color(1, 1, 1, 0.6f));
  // The name also picks the picture: "ButtonGas" uses "Sprites/SpriteButtonGas". Renaming a button
  // therefore needs a sprite of the new name as well.
  i->sprite = engine::Sprite{std::string("Sprites/Sprite") + name, {110, 110}};
  // Added first, so the trigger is already on the object when ButtonInput arrives.
  i->gameObject()->AddComponent<engine::EventTrigger>();
  i->gameObject()->AddComponent<ButtonInput>();
}

// A small picture beside a HUD text; it takes no pointer input.
GameObject* Icon(engine::World& w, const char* name, GameObject* parent, Vec2 anchor, Vec2 pos, const char* sprite) {
  engine::Image* i = ui::Img(w, name, parent, anchor, Vec2(36, 36), pos, engine::kColorWhite);
  i->sprite = engine::Sprite{sprite, {64, 64}};
  i->raycastTarget = false;
  return i->gameObject();
}

GameObject* RespawnPoints(engine::World& w) {
  // A scene that brings its own PointSpawnPlayer keeps it; the points below are made only when
  // there is none.
  if (GameObject* p = w.Find("PointSpawnPlayer")) return p;
  GameObject* root = w.CreateObject("PointSpawnPlayer");
  // The corners of a 40 by 40 square around the root, 1 unit above it, named PointSpawn1 to
  // PointSpawn4.
  const engine::Vec3 points[] = {{20, 1, 20}, {-20, 1, 20}, {20, 1, -20}, {-20, 1, -20}};
  int n = 0;
  for (const engine::Vec3& p : points) {
    GameObject* o = w.CreateObject("PointSpawn" + std::to_string(++n), root);
    o->transform().SetLocalPosition(p);
  }
  return root;
}

// The developers' panel (TestGame): a small show-button at the left edge, and a panel with the five
// weapon-type buttons, the weapon list, the add-rounds button, the car list and the create button.
void BuildTestGamePanel(engine::World& w, GameObject* canvas, UI_element* hud) {
  auto* test = canvas->AddComponent<TestGame>();
  test->_UI_element = hud;
  // Copies the reference as it is now, so the HUD's joystick container must have been set before
  // this function is called.
  test->JoystickRotationContainer = hud->JoystickRotationContainer;
  test->ButtonShowPanelTestGame =
      ui::Btn(w, "ButtonShowPanelTestGame", canvas, "Test", ui::kTopLeft, Vec2(70, 40), Vec2(20, 140));
  // Same corner, offset and size as the show button, so the two share one spot and only one can be
  // reached at a time.
  test->ButtonHidePanelTestGame =
      ui::Btn(w, "ButtonHidePanelTestGame", canvas, "<<", ui::kTopLeft, Vec2(70, 40), Vec2(20, 140));
  GameObject* panel = ui::CreatePanel(w, "PanelTestGame", canvas);
  // Starts at x = 100, clear of the two buttons that end at 20 + 70 = 90. The right column inside
  // ends at 155 + 160 = 315, within the width of 330.
  ui::Rect(panel)->Place(ui::kTopLeft, Vec2(330, 300), Vec2(100, 130), ui::kTopLeft);
  panel->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.55f);
  test->Panel = panel;
  // One type button is made here, with an empty label. It ends at x = 140, before the column that
  // begins at 155.
  engine::Button* type = ui::Btn(w, "ButtonTypeWeapon", panel, "", ui::kTopLeft, Vec2(130, 26), Vec2(10, 10));
  type->gameObject()->GetComponent<engine::Image>()->color = engine::Color(0.6f, 0.6f, 0.65f, 1);
  test->ButtonTypeWeapon = type;
  engine::Dropdown* weapons = ui::CreateDropdown(w, "DropdownWeapon", panel);
  ui::Place(weapons->gameObject(), ui::kTopLeft, Vec2(160, 30), Vec2(155, 10));
  test->DropdownWeapon = weapons;
  test->ButtonAddRounds = ui::Btn(w, "ButtonAddRounds", panel, "+50", ui::kTopLeft, Vec2(160, 30), Vec2(155, 50));
  engine::Dropdown* cars = ui::CreateDropdown(w, "DropdownCar", panel);
  ui::Place(cars->gameObject(), ui::kTopLeft, Vec2(160, 30), Vec2(155, 170));
  test->DropdownCar = cars;
  test->buttonCreateCar =
      ui::Btn(w, "ButtonCreateCar", panel, "Create car", ui::kTopLeft, Vec2(160, 30), Vec2(155, 210));
}

}  // namespace

UI_element* BuildHud(engine::World& w, GameObject* rig) {
  UI_element* hud = rig->AddComponent<UI_element>();
  Localization* loc = rig->AddComponent<Localization>();

  GameObject* canvas = w.CreateObject("CanvasHUD", rig);
  // Laid out for 1280 x 720 and never smaller, so 4:3 and 21:9 screens keep the corners apart.
  canvas->AddComponent<engine::Canvas>()->screenMatchMode = engine::Canvas::ScreenMatchMode::Expand;
  ui::Rect(canvas)->Stretch();

  // The damage flash sits under everything else, over the whole screen.
  GameObject* damage = ui::CreatePanel(w, "PanelTakingDamage", canvas);
  for (const char* name : {"ImageTakingDamage", "ImageTakingDamageEdge"}) {
    engine::Image* i = ui::CreateImage(w, name, damage);
    ui::Rect(i->gameObject())->Stretch();
    i->color = engine::Color(0.8f, 0, 0, name[11] == 'E' ? 0.6f : 0.35f);
    i->raycastTarget = false;
  }
  hud->PanelTakingDamage = damage;

  // Health, money, latency; the two amounts beside their pictures.
  Icon(w, "IconHealth", canvas, ui::kTopLeft, Vec2(20, 18), "Sprites/SpriteIconHealth");
  hud->TextPlayerHP = ui::Label(w, "TextPlayerHP", canvas, "100", 28, ui::kTopLeft, Vec2(84, 40), Vec2(62, 16));
  hud->TextPlayerHP->fontStyle = engine::Text::Style::Bold;
  GameObject* moneyIcon = Icon(w, "IconMoney", canvas, ui::kTopRight, Vec2(-20, 18), "Sprites/SpriteIconMoney");
  hud->TextPlayerMoney = ui::Label(w, "TextPlayerMoney", canvas, "0", 28, ui::kTopRight, Vec2(200, 40), Vec2(-62, 16));
  hud->TextPlayerMoney->fontStyle = engine::Text::Style::Bold;
  hud->TextPlayerMoney->alignment = engine::Text::Align::MiddleRight;
  // The money text's animator: "TextMoney" is played when a purchase is refused for short money.
  auto* moneyAnim = hud->TextPlayerMoney->gameObject()->AddComponent<engine::Animator>();
  moneyAnim->AddState(0, "Idle");
  moneyAnim->AddState(0, "TextMoney", 0.6f, false);
  moneyAnim->SetDefaultState(0, "Idle");
  hud->TextChangeMoneyPlayer =
      ui::Label(w, "TextChangeMoneyPlayer", canvas, "", 22, ui::kTopRight, Vec2(200, 30), Vec2(-62, 56));
  hud->TextChangeMoneyPlayer->alignment = engine::Text::Align::MiddleRight;
  hud->textLetensy = ui::Label(w, "textLetensy", canvas, "0", 14, ui::kTop, Vec2(120, 20), Vec2(0, 6));
  hud->textLetensy->alignment = engine::Text::Align::MiddleCenter;

  // Weapon panel: icon, rounds and the reload notice.
  GameObject* weapon = ui::CreatePanel(w, "PanelWeapon", canvas);
  hud->PanelWeapon = weapon;
  hud->ImageIconWeapon = ui::Img(w, "ImageIconWeapon", weapon, ui::kTopRight, Vec2(120, 60), Vec2(-20, 96));
  hud->ImageIconWeapon->sprite = engine::Sprite{"SpriteIconWeaponHant", {128, 64}};  // bare hands until armed
  hud->TextNumberRounds =
      ui::Label(w, "TextNumberRounds", weapon, "-/-", 22, ui::kTopRight, Vec2(120, 30), Vec2(-20, 160));
  hud->TextNumberRounds->alignment = engine::Text::Align::MiddleRight;
  hud->TextReload = ui::Label(w, "TextReload", weapon, "Reloading", 22, ui::kCenter, Vec2(240, 30), Vec2(0, 60));
  hud->TextReload->alignment = engine::Text::Align::MiddleCenter;
  hud->TextReload->gameObject()->SetActive(false);
  hud->ImageAim = ui::Img(w, "ImageAim", canvas, ui::kCenter, Vec2(32, 32), Vec2(0), engine::Color(1, 1, 1, 0.8f));
  hud->ImageAim->sprite = engine::Sprite{"Sprites/SpriteAim", {64, 64}};
  hud->ImageAim->raycastTarget = false;
  hud->ImageAim->gameObject()->SetActive(false);

  // Camera joystick on the right half.
  GameObject* rotation = ui::CreatePanel(w, "JoystickRotationContainer", canvas);
  hud->JoystickRotationContainer = rotation;
  engine::Joystick* rotStick = ui::CreateJoystick(w, "RotationJoystick", rotation);
  ui::Place(rotStick->gameObject(), ui::kBottomRight, Vec2(500, 420), Vec2(-150, -20));
  rotStick->gameObject()->GetComponent<engine::Image>()->color = engine::Color(1, 1, 1, 0.05f);
  if (engine::Transform* knob = rotStick->gameObject()->transform().Find("Handle")) {
    knob->gameObject()->GetComponent<engine::Image>()->color = engine::Color(1, 1, 1, 0.15f);
  }
  hud->RotationJoystick = rotStick;

  // On-foot controls.
  GameObject* foot = ui::CreatePanel(w, kPanelPlayerControll, canvas);
  hud->PanelPlayerControll = foot;
  engine::Joystick* move = ui::CreateJoystick(w, "MoveJoystick", foot, 90);
  ui::Place(move->gameObject(), ui::kBottomLeft, Vec2(220, 220), Vec2(40, -40));
  move->deadZone = 0.1f;
  hud->MoveJoystick = move;
  engine::Image* ring = ui::Img(w, "ImageRadiusMovePoint", move->gameObject(), ui::kCenter, Vec2(200, 200), Vec2(0),
                                engine::Color(1, 1, 1, 0.6f));
  ring->sprite = engine::Sprite{"Sprites/JoystickRing", {200, 200}};
  ring->raycastTarget = false;
  engine::Image* knob =
      ui::Img(w, "ImageMovePoint", move->gameObject(), ui::kCenter, Vec2(70, 70), Vec2(0), engine::Color(1, 1, 1, 0.7f));
  knob->sprite = engine::Sprite{"Sprites/JoystickKnob", {96, 96}};
  knob->raycastTarget = false;
  ui::Btn(w, "ButtonJump", foot, "Jump", ui::kBottomRight, Vec2(110, 110), Vec2(-40, -40));
  ui::Btn(w, "ButtonCrouch", foot, "Crouch", ui::kBottomRight, Vec2(90, 90), Vec2(-170, -30));
  ui::Btn(w, "ButtonSelectWeapon", foot, "Weapon", ui::kTopRight, Vec2(120, 60), Vec2(-150, 96));
  ui::Btn(w, "ButtonMedicine", foot, "+", ui::kBottomRight, Vec2(70, 70), Vec2(-280, -30));
  engine::Image* pvp =
      ui::Img(w, "IconPVP", foot, ui::kTopLeft, Vec2(40, 40), Vec2(150, 16), engine::Color(0.9f, 0.2f, 0.2f, 0.8f));
  pvp->sprite = engine::Sprite{"Sprites/IconPVP", {64, 64}};
  pvp->raycastTarget = false;
  engine::Button* punch = ui::Btn(w, "ButtonPunch", foot, "", ui::kBottomRight, Vec2(130, 130), Vec2(-60, -180));
  punch->gameObject()->GetComponent<engine::Image>()->sprite = engine::Sprite{"SpriteButtonHitHant", {160, 160}};
  hud->_ElementsControlPhone = PhoneControlsByName(foot);

  // Vehicle controls (shown by the vehicle switch).
  GameObject* car = ui::CreatePanel(w, kPanelVehicleControl, canvas);
  hud->PanelVehicleControl = car;
  HoldButton(w, "ButtonLeft", car, ui::kBottomLeft, Vec2(30, -30));
  HoldButton(w, "ButtonRight", car, ui::kBottomLeft, Vec2(160, -30));
  HoldButton(w, "ButtonBreak", car, ui::kBottomRight, Vec2(-160, -30));
  HoldButton(w, "ButtonGas", car, ui::kBottomRight, Vec2(-30, -30));
  HoldButton(w, "ButtonHandBrake", car, ui::kBottomRight, Vec2(-95, -160));
  // Below the weapon panel and the exit button, which stay on show while driving.
  ui::Btn(w, "ButtonSelectView", car, "View", ui::kTopRight, Vec2(100, 50), Vec2(-20, 256));
  ui::Btn(w, kButtonResetCar, car, "Reset", ui::kTopRight, Vec2(100, 50), Vec2(-130, 256));
  engine::Image* start = ui::Img(w, "SpriteStartEngine", car, ui::kBottomRight, Vec2(60, 60), Vec2(-30, -150));
  start->sprite = engine::Sprite{"Sprites/SpriteStartEngine", {64, 64}};
  start->raycastTarget = false;
  hud->VehicleHPFill = ui::Img(w, "VehicleHPFill", car, ui::kTop, Vec2(300, 14), Vec2(0, 34), engine::kColorGreen);
  hud->VehicleHPFill->type = engine::Image::Type::Filled;
  hud->VehicleHPFill->fillMethod = engine::Image::FillMethod::Horizontal;
  hud->TextVehicleSpeed = ui::Label(w, "TextVehicleSpeed", car, "0", 22, ui::kBottom, Vec2(160, 30), Vec2(0, -20));
  hud->TextVehicleSpeed->alignment = engine::Text::Align::MiddleCenter;
  hud->_ControlVehicle = VehicleControlsByName(car);

  // Get in and out: on neither panel, since it serves on foot (near a car) and while driving.
  engine::Button* use = ui::Btn(w, "ButtonVehicleUse", canvas, "Car", ui::kBottomRight, Vec2(90, 90), Vec2(-230, -170));
  use->gameObject()->SetActive(false);
  hud->_ElementsControlPhone.ButtonVehicleUse = use;

  // Free money: the timer ring and the take-money button in its place.
  hud->TimeFreeMoney =
      ui::Img(w, "TimeFreeMoney", canvas, ui::kTopLeft, Vec2(56, 56), Vec2(20, 70), engine::kColorWhite);
  hud->TimeFreeMoney->sprite = engine::Sprite{"Sprites/SpriteTimeFreeMoney", {64, 64}};
  hud->TimeFreeMoney->type = engine::Image::Type::Filled;
  hud->TimeFreeMoney->fillMethod = engine::Image::FillMethod::Radial360;
  hud->TimeFreeMoney->SetFillAmount(0);
  hud->TimeFreeMoney->raycastTarget = false;
  engine::Button* take = ui::Btn(w, "ButtonTakeMoney", canvas, "", ui::kTopLeft, Vec2(56, 56), Vec2(20, 70));
  take->gameObject()->GetComponent<engine::Image>()->sprite = engine::Sprite{"Sprites/SpriteButtonTakeMoney", {64, 64}};
  take->gameObject()->SetActive(false);
  hud->ButtonTakeMoney = take->gameObject();

  // The top bar: shop, chat and pause; the exit button (bound by the network manager, which looks
  // for it among the shown objects, so it stays on screen) is made after the respawn panel.
  engine::Button* shopButton = ui::Btn(w, "ButtonShop", canvas, "Shop", ui::kTopLeft, Vec2(100, 50), Vec2(90, 70));
  hud->ButtonShop = shopButton->gameObject();
  engine::Button* chatButton = ui::Btn(w, "ButtonChat", canvas, "Chat", ui::kTopLeft, Vec2(100, 50), Vec2(200, 70));
  engine::Button* pause = ui::Btn(w, "ButtonPause", canvas, "II", ui::kTop, Vec2(50, 50), Vec2(0, 30));

  // Chat: its panel holds the player list, the lines, the input field and the send button.
  GameObject* chat = ui::CreatePanel(w, "PanelChat", canvas);
  ui::Rect(chat)->Place(ui::kTop, Vec2(700, 420), Vec2(0, 60), ui::kTop);
  chat->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.7f);
  GameObject* players = ui::CreatePanel(w, "PanelPlayers", chat);
  ui::Rect(players)->Place(ui::kTopRight, Vec2(200, 400), Vec2(-10, 10), ui::kTopRight);
  engine::Text* row = ui::Label(w, "textPlayerName", chat, "", 16, ui::kTopRight, Vec2(190, 16), Vec2(-15, 10));
  row->gameObject()->SetActive(false);
  engine::Button* send = ui::Btn(w, "ButtonSend", chat, "Send", ui::kBottomRight, Vec2(120, 44), Vec2(-220, -10));
  engine::Button* closeChat = ui::Btn(w, "ButtonCloseChat", chat, "X", ui::kTopLeft, Vec2(44, 44), Vec2(10, 10));
  // The chat's lines and its input field (game/net's ChatGame finds them by name).
  engine::Text* lines = ui::CreateText(w, "TextChat", chat, "", 16);
  engine::RectTransform* linesRect = ui::Rect(lines->gameObject());
  linesRect->anchorMin = Vec2(0, 0);
  linesRect->anchorMax = Vec2(1, 1);
  linesRect->sizeDelta = Vec2(-280, -74);
  linesRect->anchoredPosition = Vec2(-80, 27);
  lines->alignment = engine::Text::Align::LowerLeft;
  engine::InputField* field = ui::CreateInputField(w, "InputFieldChat", chat, "...");
  engine::RectTransform* fieldRect = ui::Rect(field->gameObject());
  fieldRect->anchorMin = Vec2(0, 0);
  fieldRect->anchorMax = Vec2(1, 0);
  fieldRect->pivot = Vec2(0.5f, 0);
  fieldRect->sizeDelta = Vec2(-360, 44);
  fieldRect->anchoredPosition = Vec2(-170, 10);
  chat->SetActive(false);
  hud->PanelChat = chat;
  hud->PanelPlayers = players;
  hud->textPlayerName = row->gameObject();

  // Shop: over the controls while open (the shop fills it).
  GameObject* shop = ui::CreatePanel(w, "PanelShop", canvas);
  engine::Image* shopBack = shop->AddComponent<engine::Image>();
  shopBack->color = engine::Color(0.1f, 0.1f, 0.12f, 0.92f);
  engine::Button* closeShop = ui::Btn(w, "ButtonCloseShop", shop, "Close", ui::kTopRight, Vec2(120, 50), Vec2(-20, 20));
  shop->SetActive(false);
  hud->PanelShop = shop;

  // Respawn panel: children 0 and 1 are the two options. Only the exit stays usable above it.
  GameObject* resp = ui::CreatePanel(w, "PanelPlayerRespawn", canvas);
  resp->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.6f);
  engine::Button* forAds = ui::Btn(w, "ButtonRespForAds", resp, "", ui::kCenter, Vec2(320, 60), Vec2(-180, 20));
  engine::Button* forFree = ui::Btn(w, "ButtonRespForFree", resp, "", ui::kCenter, Vec2(320, 60), Vec2(180, 20));
  engine::Text* infoAds = ui::Label(w, "textInfoRespForAds", resp, "", 16, ui::kCenter, Vec2(320, 60), Vec2(-180, 80));
  engine::Text* infoFree = ui::Label(w, "textInfoRespFree", resp, "", 16, ui::kCenter, Vec2(320, 60), Vec2(180, 80));
  hud->TextTimeResp = ui::Label(w, "TextTimeResp", resp, "", 64, ui::kCenter, Vec2(200, 90), Vec2(0, -80));
  hud->TextTimeResp->alignment = engine::Text::Align::MiddleCenter;
  resp->SetActive(false);
  hud->PanelPlayerRespawn = resp;
  // The exit button goes above the respawn panel, so a dead player can still leave.
  engine::Button* exitButton = ui::Btn(w, "ButtonExit", canvas, "", ui::kTopRight, Vec2(150, 40), Vec2(-20, 200));
  hud->ButtonExit = exitButton;

  // Pause: resume; opening it also ends the banner.
  GameObject* pausePanel = ui::CreatePanel(w, "PanelPause", canvas);
  pausePanel->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.6f);
  engine::Button* resume = ui::Btn(w, "ButtonResume", pausePanel, "", ui::kCenter, Vec2(260, 60), Vec2(0));
  pausePanel->SetActive(false);

  BuildTestGamePanel(w, canvas, hud);

  // Over the open shop: the balance it spends (and whose animation tells of a refused purchase),
  // the rounds bought, the damage flash, and the respawn panel with the exit above it.
  for (GameObject* kept : {moneyIcon, hud->TextPlayerMoney->gameObject(),
                           hud->TextChangeMoneyPlayer->gameObject(), weapon, damage, resp, exitButton->gameObject()}) {
    hud->shownOverShop.emplace_back(kept);
  }

  hud->DirectionalLight = w.Find("Directional Light");
  hud->Skybox = w.Find("Skybox");
  hud->PointSpawnPlayer = RespawnPoints(w);

  // Scene bindings.
  engine::Ref<UI_element> h(hud);
  engine::Ref<GameObject> pauseRef(pausePanel);
  shopButton->onClick.AddListener([h] { if (h) h->OpenShop(); });
  closeShop->onClick.AddListener([h] { if (h) h->OpenShop(); });
  chatButton->onClick.AddListener([h] { if (h) h->OpenClosedChat(); });
  closeChat->onClick.AddListener([h] { if (h) h->OpenClosedChat(); });
  take->onClick.AddListener([h] { if (h) h->ShowAdsTakeMoney(); });
  forAds->onClick.AddListener([h] { if (h) h->PlayerResp(0); });
  forFree->onClick.AddListener([h] { if (h) h->PlayerResp(1); });
  pause->onClick.AddListener([h, pauseRef] {
    if (pauseRef) pauseRef->SetActive(true);
    if (h) h->DestroyAds();
  });
  resume->onClick.AddListener([pauseRef] { if (pauseRef) pauseRef->SetActive(false); });

  SceneGame& g = loc->sceneGame;
  g.textReload = hud->TextReload;
  g.textSend = ui::LabelOf(send);
  g.textRespForAds = ui::LabelOf(forAds);
  g.textRespForFree = ui::LabelOf(forFree);
  g.textInfoRespForAds = infoAds;
  g.textInfoRespFree = infoFree;
  g.textResume = ui::LabelOf(resume);
  g.textExit = ui::LabelOf(exitButton);
  g.textCloseShop = ui::LabelOf(closeShop);
  return hud;
}

}  // namespace game
