#pragma once
// UI_element: the HUD of the game scene and the meeting point of the local game. It sits on the
// camera rig (the main camera's root) with the mission controller; the local character, the shop
// and the chat find what they need through it.
//
// Contract:
// - Start applies the menu's settings (far clipping distance, the sun's shadows, listener volume;
//   before the menu has ever run, the menu's first-start values 500 m and 100 %), clears the damage
//   flash, shows health 100 and the balance, hides the medicine button, and starts the free-money
//   timer at 15 s.
// - While enabled it is its world's HUD (InterfaceLinks::Of(world).hud). The local networked
//   player hands over its character (_PlayerController; the health is read through the
//   character's PlayerNet) and writes Latency each frame; without a character the HUD hides the
//   on-foot panels.
// - Each frame, in order: the key L cursor toggle, the latency text, the player panel (health,
//   damage flash, respawn panel and countdown), the money display (change text, counting steps),
//   the free-money gift, and the sky following the player.
// - Money: "playerMoney" is the only balance; the HUD pays (free money) and charges (respawn) it
//   there, and the display counts toward it at 10000 / 1000 / 500 / 100 per second by what is
//   left (above 1000 / above 500 / above 100 / the rest), never overshooting.
// - Ads: with "noAds" set no ad call is made at all. successfullyShowAds (RewardedVideoFlag) is
//   written by MobileAdsScr's rewarded-video handlers and read here.
// - Respawn: PlayerResp(0) waits 5 s with a rewarded video, PlayerResp(1) 30 s without; the charge
//   (250 off the balance, a move to a random child of PointSpawnPlayer) is made at the start of the
//   30 s wait, and at the end of either unless the video was watched.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/character/elements_control_phone.h"
#include "game/ui/rewarded_video_flag.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class Image;
class Joystick;
class Text;
}  // namespace engine

namespace game {

class PlayerController;

class UI_element : public engine::Component, public RewardedVideoFlag {
 public:
  static constexpr float kFirstFreeMoney = 15;
  static constexpr float kFreeMoneyPeriod = 180;
  static constexpr int kFreeMoney = 1000;
  static constexpr int kRespawnCharge = 250;
  static constexpr int kMaxPlayerRows = 21;

  // --- scene elements ---
  ElementsControlPhone _ElementsControlPhone;
  ControlVehicle _ControlVehicle;
  engine::Ref<engine::GameObject> DirectionalLight;
  engine::Ref<engine::GameObject> Skybox;
  engine::Ref<engine::GameObject> PanelWeapon, JoystickRotationContainer, PanelVehicleControl, PanelPlayerControll;
  engine::Ref<engine::GameObject> PanelTakingDamage;  // children 0 and 1: the damage-flash images
  engine::Ref<engine::GameObject> ButtonShop, PanelShop, PanelChat;
  engine::Ref<engine::GameObject> PanelPlayerRespawn;  // children 0 and 1: the two respawn buttons
  engine::Ref<engine::GameObject> PointSpawnPlayer;    // children: the respawn points
  engine::Ref<engine::GameObject> ButtonTakeMoney;
  engine::Ref<engine::GameObject> PanelPlayers;        // the chat panel's player list
  engine::Ref<engine::GameObject> textPlayerName;      // row template of that list
  engine::Ref<engine::Component> _Skidmarks;
  engine::Ref<engine::Button> ButtonExit;
  engine::Ref<engine::Image> ImageIconWeapon, ImageAim, TimeFreeMoney, VehicleHPFill;
  engine::Ref<engine::Text> TextNumberRounds, TextReload, TextPlayerHP, TextPlayerMoney, textLetensy, TextTimeResp,
      TextVehicleSpeed, TextChangeMoneyPlayer;
  std::string SpriteButtonHitHant = "Sprites/SpriteButtonHitHant";
  std::string SpriteButtonHitWeapon = "Sprites/SpriteButtonHitWeapon";
  std::string SpriteIconWeaponHant = "Sprites/SpriteIconWeaponHant";
  engine::Ref<engine::Joystick> MoveJoystick, RotationJoystick;
  engine::Ref<engine::Component> _GameManager;
  engine::Ref<engine::Component> phpChangePlayers;  // the players-online reporter, when present
  std::string AddMoney = "Sound/AddMoney";          // sound played when money comes in
  // The HUD's own parts that stay on screen over the open shop (the money display, the weapon's
  // rounds, the damage flash, the respawn panel and the exit); every other part of the shop's
  // canvas is veiled while the shop is open.
  std::vector<engine::Ref<engine::GameObject>> shownOverShop;

  // --- filled at run time ---
  engine::Ref<PlayerController> _PlayerController;
  engine::Ref<engine::Component> _shop;
  engine::Ref<engine::GameObject> playerObj;

  // --- state ---
  int noAds = 0;
  int currentHPTemp = 100;
  int currentPlayerMoney = 0;
  float PlayerMoneyTemp = 0;
  float timeAddFreeMoney = kFirstFreeMoney;
  float timePlayerResp = 0;
  int StartupHostPlay = 0;
  int Latency = 0;

  // --- bound to scene buttons ---
  void OpenShop();
  void OpenClosedChat();
  void ShowAdsTakeMoney();
  void PlayerResp(int id_button);
  void DestroyAds();

  // The open shop fills the screen: while it is open (the shop calls this as its panel shows and
  // hides), the parts of its canvas not in `shownOverShop` (the chat, the free-money ring, the
  // developers' button, the mission lines, the camera stick, the car's controls...) are veiled.
  void VeilForShop(bool open);

  // The local networked player's hand-over (the same as setting the field).
  void SetLocalPlayer(PlayerController* controller);

  // Read by dumps and tests.
  float FlashAlpha() const;          // the damage flash's current opacity
  bool RespawnCountdownShown() const;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  void PlayerInterface();
  void RespawnCountdown();
  void RespawnCharge();
  void MoneyDisplay();
  void FreeMoney();
  void FollowSky();
  void SetRespawnButtonsShown(bool shown);
  engine::Routine RequestAdsLater();

  engine::Ref<engine::Image> flash_[2];
  std::vector<engine::Ref<engine::CanvasGroup>> shopVeils_;
};

}  // namespace game
