/*
 * Drives a panel that edits the saved weapons and rounds and requests cars. Update keeps
 * everything hidden until the HUD reports the offline game, then runs StartPanel once to build the
 * buttons and bind the listeners. Weapon choices go through the saved preferences rather than to
 * the character, whereas a car request goes through the player's PlayerNet. Choosing a type only
 * sets weapon_up; Update rebuilds the weapon list from it.
 */
#include "game/ui/test_game.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "game/character/player_controller.h"
#include "game/character/player_controller_links.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/foundation/weapon_code.h"
#include "game/foundation/weapon_types.h"
#include "game/ui/ui_element.h"

namespace game {

namespace {

void Show(engine::Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}

// Looks for a child named "Text"; a button without one gives null, and the caller then leaves it
// unlabelled.
engine::Text* LabelOf(engine::Button* b) {
  engine::Transform* t = b->gameObject()->transform().Find("Text");
  return t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

// No HUD counts as not offline, so the panel stays hidden until one is known.
bool TestGame::Offline() const {
  const UI_element* hud = _UI_element.Get();
  return hud && hud->StartupHostPlay == 1;
}

void TestGame::HideAll() {
  Show(ButtonShowPanelTestGame.Get(), false);
  Show(ButtonHidePanelTestGame.Get(), false);
  if (Panel) Panel->SetActive(false);
}

void TestGame::Start() {
  if (!_UI_element) _UI_element = world().FindObjectOfType<UI_element>();
  HideAll();
}

void TestGame::Update() {
  if (!started_) {
    // The network manager tells the HUD which game this is after the scene is up.
    if (!Offline()) {
      // Repeated every frame while waiting, so a button or panel switched on elsewhere is hidden
      // again.
      HideAll();
      return;
    }
    StartPanel();
  }
  UI_element* hud = _UI_element.Get();
  // Binds once per controller: after the first pass _PlayerController is set and the test fails.
  // If that reference becomes empty and the HUD has a new player, the button is bound again.
  if (hud && hud->_PlayerController && !_PlayerController) {
    _PlayerController = hud->_PlayerController.Get();
    engine::Ref<TestGame> self(this);
    if (buttonCreateCar) {
      buttonCreateCar->onClick.RemoveAllListeners();
      buttonCreateCar->onClick.AddListener([self] {
        if (!self || !self->_PlayerController || !self->DropdownCar) return;
        if (PlayerNet* net = self->_PlayerController->Net()) net->CallCmdCreateCar(self->CarNumber(self->DropdownCar->value()));
      });
    }
  }
  // Comes after StartPanel so that the type it selects gets its weapon list in the same frame.
  if (weapon_up) RebuildWeaponList();
}

void TestGame::StartPanel() {
  started_ = true;
  Show(ButtonShowPanelTestGame.Get(), true);
  Show(ButtonHidePanelTestGame.Get(), false);
  if (Panel) Panel->SetActive(false);
  // The listeners hold this reference instead of a bare `this` and test it on each press, so a
  // press that outlives the panel does nothing.
  engine::Ref<TestGame> self(this);

  ButtonTypeWeaponAll.clear();
  if (ButtonTypeWeapon) {
    engine::GameObject* first = ButtonTypeWeapon->gameObject();
    engine::GameObject* parent = Panel ? Panel.Get() : first->transform().parent()->gameObject();
    // The colour must be read before SelectTypeWeapon(0) below, which paints this first button
    // white; otherwise every unchosen button would turn white too.
    StartColorButtonTypeWeapon = first->GetComponent<engine::Image>() ? first->GetComponent<engine::Image>()->color
                                                                     : engine::kColorWhite;
    engine::RectTransform* firstRect = engine::ui::Rect(first);
    for (int i = 0; i < kTypeCount; ++i) {
      engine::Button* b = ButtonTypeWeapon.Get();
      if (i > 0) {
        b = engine::ui::CreateButton(world(), "ButtonTypeWeapon_" + std::to_string(i), parent);
        engine::RectTransform* r = engine::ui::Rect(b->gameObject());
        r->anchorMin = firstRect->anchorMin;
        r->anchorMax = firstRect->anchorMax;
        r->pivot = firstRect->pivot;
        r->sizeDelta = firstRect->sizeDelta;
        // 30 px lower each (y grows downward).
        r->anchoredPosition = firstRect->anchoredPosition + engine::Vec2(0, kTypeButtonStep * float(i));
        if (auto* img = b->gameObject()->GetComponent<engine::Image>()) img->color = StartColorButtonTypeWeapon;
      }
      if (engine::Text* label = LabelOf(b)) label->text = std::string(WeaponTypeName(i));
      b->onClick.RemoveAllListeners();
      b->onClick.AddListener([self, i] { if (self) self->SelectTypeWeapon(i); });
      ButtonTypeWeaponAll.emplace_back(b);
    }
  }
  SelectTypeWeapon(0);

  carPaths_ = world().resources().List("PrefCar");
  if (DropdownCar) {
    DropdownCar->ClearOptions();
    std::vector<std::string> options{"None"};
    // Keeps what follows the last slash: "PrefCar/Car_3" is listed as "Car_3". A path with no
    // slash stays whole, since npos + 1 wraps to 0.
    for (const std::string& p : carPaths_) options.push_back(p.substr(p.rfind('/') + 1));
    DropdownCar->AddOptions(options);
    // Set without notifying, so SelectCar is called explicitly below to hide the create button for
    // "None".
    DropdownCar->SetValueWithoutNotify(0);
    DropdownCar->onValueChanged.RemoveAllListeners();
    DropdownCar->onValueChanged.AddListener([self](int v) { if (self) self->SelectCar(v); });
  }
  SelectCar(0);

  for (engine::Button* b : {ButtonShowPanelTestGame.Get(), ButtonHidePanelTestGame.Get()}) {
    if (!b) continue;
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([self] { if (self) self->ShowHidePanel(0); });
  }
  if (DropdownWeapon) {
    DropdownWeapon->onValueChanged.RemoveAllListeners();
    DropdownWeapon->onValueChanged.AddListener([self](int v) { if (self) self->SelectWeapon(v); });
  }
  if (ButtonAddRounds) {
    ButtonAddRounds->onClick.RemoveAllListeners();
    ButtonAddRounds->onClick.AddListener([self] { if (self) self->AddRounds(); });
  }
}

void TestGame::SelectTypeWeapon(int i) {
  for (size_t k = 0; k < ButtonTypeWeaponAll.size(); ++k) {
    engine::Button* b = ButtonTypeWeaponAll[k].Get();
    if (!b) continue;
    if (auto* img = b->gameObject()->GetComponent<engine::Image>()) {
      img->color = int(k) == i ? engine::kColorWhite : StartColorButtonTypeWeapon;
    }
  }
  idTypeWeapon = i;
  // Undoes the encoding made by SelectWeapon: for type 2 a saved 23 gives weapon 3. A saved 0
  // gives 0, meaning no weapon.
  idWeapon = PlayerPrefs::Of(world()).GetInt(KeyWeaponsBought(i + 1)) % 10;
  weapon_up = true;
}

void TestGame::RebuildWeaponList() {
  weapon_up = false;
  if (!DropdownWeapon) return;
  std::vector<std::string> names;
  // Runs from 0 through the count inclusive, so an option's index equals the weapon number and
  // option 0 stands for no weapon.
  for (int n = 0; n <= WeaponCountOfType(idTypeWeapon); ++n) names.emplace_back(WeaponMemberName(idTypeWeapon, n));
  DropdownWeapon->ClearOptions();
  DropdownWeapon->AddOptions(names);
  // Must not notify: the listener is SelectWeapon, which would write the preference again merely
  // because the list was redrawn.
  DropdownWeapon->SetValueWithoutNotify(idWeapon);
  const bool chosen = idWeapon != 0;
  if (engine::Text* caption = DropdownWeapon->captionText.Get()) {
    // The size test covers a saved number beyond this type's list, which shows "---" instead of
    // reading past the names.
    caption->text = chosen && idWeapon < int(names.size()) ? names[size_t(idWeapon)] : std::string("---");
  }
  Show(ButtonAddRounds.Get(), chosen);
}

void TestGame::SelectWeapon(int n) {
  const std::string key = KeyWeaponsBought(idTypeWeapon + 1);
  if (n <= 0) {
    PlayerPrefs::Of(world()).SetInt(key, 0);
    Show(ButtonAddRounds.Get(), false);
  } else {
    // The tens digit carries the type and the units digit the weapon: weapon 3 of type 2 is saved
    // as 23.
    PlayerPrefs::Of(world()).SetInt(key, n + idTypeWeapon * 10);
    Show(ButtonAddRounds.Get(), true);
  }
  idWeapon = n > 0 ? n : 0;
}

// Works on the weapon held in idTypeWeapon and idWeapon, and its button is hidden while no weapon
// is chosen. Two presses on a stock of 20 give 120.
void TestGame::AddRounds() {
  const std::string key = KeyWeaponTotalRounds(WeaponCode(idTypeWeapon, idWeapon));
  PlayerPrefs::Of(world()).SetInt(key, PlayerPrefs::Of(world()).GetInt(key) + kRoundsPerPress);
}

void TestGame::SelectCar(int n) { Show(buttonCreateCar.Get(), n > 0); }

void TestGame::ShowHidePanel(int id) {
  if (id != 0) return;
  engine::Button* show = ButtonShowPanelTestGame.Get();
  engine::Button* hide = ButtonHidePanelTestGame.Get();
  // This is the state to switch to, not the current one: a hidden hide-button gives true, which
  // opens the panel and puts the joystick away. Without a hide-button it stays false and the panel
  // remains closed.
  const bool hideShown = hide && !hide->gameObject()->activeSelf();
  Show(show, !hideShown);
  Show(hide, hideShown);
  if (Panel) Panel->SetActive(hideShown);
  if (JoystickRotationContainer) JoystickRotationContainer->SetActive(!hideShown);
}

// Option 0 is "None", so option n maps to carPaths_[n - 1]. The number comes from the template's
// name, not its place in the list: if "PrefCar/Car_12" is option 2, the result is 12.
int TestGame::CarNumber(int option) const {
  if (option <= 0 || option > int(carPaths_.size())) return 0;
  const std::string& path = carPaths_[size_t(option - 1)];
  const std::string prefix = "PrefCar/Car_";
  if (path.rfind(prefix, 0) != 0) return 0;
  try {
    return std::stoi(path.substr(prefix.size()));
  } catch (...) {
    return 0;
  }
}

}  // namespace game
