#pragma once
// TestGame: the developers' fold-out panel in the HUD: any weapon of any type into the character's
// carried weapons, 50 more rounds for it, and any car from "PrefCar" for the local player.
//
// Contract:
// - Only the offline game shows it: until the HUD reports the offline game (StartupHostPlay 1) the
//   show-button, hide-button and panel stay hidden; a joined client and a dedicated server never
//   see any of them.
// - Start (once offline): show-button shown, hide-button and panel hidden; five type buttons (the
//   first is ButtonTypeWeapon, the others are made 30 px apart below it), each labelled with the
//   type's name and choosing it; the car list "None" and then every "PrefCar" template by name;
//   SelectTypeWeapon(0), SelectCar(0).
// - SelectTypeWeapon(i): the chosen button white, the others in the first button's colour;
//   idWeapon = saved "weapons_bought_<i+1>" modulo 10; the weapon list is rebuilt that frame.
// - SelectWeapon(n): n <= 0 clears that slot's saved weapon; else it becomes n + type x 10. The
//   character takes it at its next weapon change.
// - AddRounds(): the saved stock of the chosen weapon's code grows by 50.
// - ButtonCreateCar, shown for a chosen car, asks the local player's networked player for
//   CmdCreateCar(the chosen option's number).
// - ShowHidePanel(0) flips the two buttons; the panel shows exactly when the hide-button does, and
//   the camera joystick exactly when the show-button does.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/color.h"

namespace engine {
class Button;
class Dropdown;
class GameObject;
}  // namespace engine

namespace game {

class PlayerController;
class UI_element;

class TestGame : public engine::Component {
 public:
  static constexpr int kTypeCount = 5;
  static constexpr int kRoundsPerPress = 50;
  static constexpr float kTypeButtonStep = 30;

  engine::Ref<engine::Button> ButtonShowPanelTestGame, ButtonHidePanelTestGame, ButtonTypeWeapon, ButtonAddRounds;
  std::vector<engine::Ref<engine::Button>> ButtonTypeWeaponAll;
  engine::Ref<engine::Dropdown> DropdownWeapon;
  engine::Ref<engine::GameObject> JoystickRotationContainer, Panel;
  engine::Ref<engine::Button> buttonCreateCar;
  engine::Ref<engine::Dropdown> DropdownCar;
  engine::Ref<engine::GameObject> PointSpawnCar;  // not read
  int idTypeWeapon = 0;
  int idWeapon = 0;
  bool weapon_up = false;
  engine::Color StartColorButtonTypeWeapon = engine::kColorWhite;
  engine::Ref<PlayerController> _PlayerController;
  engine::Ref<UI_element> _UI_element;

  void SelectTypeWeapon(int i);
  void SelectWeapon(int n);
  void AddRounds();
  void SelectCar(int n);
  void ShowHidePanel(int id);
  // The car number of a list option ("PrefCar/Car_3" gives 3); 0 for "None" or another name.
  int CarNumber(int option) const;
  bool active() const { return started_; }

  void Start() override;
  void Update() override;

 private:
  bool Offline() const;
  void StartPanel();
  void RebuildWeaponList();
  void HideAll();
  bool started_ = false;
  std::vector<std::string> carPaths_;  // option i + 1 is carPaths_[i]
};

}  // namespace game
