#pragma once
// GDPRPolicy: the consent dialog of the menu. It asks once for the choice between personalised and
// non-personalised ads (the ads page, FormAds) and for acceptance of the privacy policy (the policy
// page, FormGDPR), and can be reopened from the menu (EnablePanel).
//
// Contract:
// - Each frame the saved "acceptedAds" and "acceptedGDPR" decide what is shown: the ads page while
//   the choice is open, else the policy page while the policy is not accepted, else nothing (the
//   dialog hidden, the policy page left shown inside it). An element is switched only when its
//   state differs, so nothing flickers and no enable/disable runs needlessly.
// - GDPRAds(0 or 1) hands the choice to the ad requests ("npa" = the digit) and closes the choice;
//   any other value changes nothing. ButtonGDPR(1) accepts the policy, ButtonGDPR(0) goes back to
//   the ads page; other values change nothing.
// - The component must sit on an object that stays active while the dialog is hidden.
#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

class GDPRPolicy : public engine::Component {
 public:
  engine::Ref<engine::GameObject> PanelPrivacyPolicy;
  engine::Ref<engine::GameObject> FormAds;
  engine::Ref<engine::GameObject> FormGDPR;
  int acceptedGDPR = 0;
  int acceptedAds = 0;

  void GDPRAds(int idChoice);
  void ButtonGDPR(int idButton);
  void EnablePanel();

  void Update() override;
};

// The dialog's part of the menu dump: {"PanelPrivacyPolicy", "FormAds", "FormGDPR"} each shown or
// not; null when the world has no dialog.
nlohmann::json ConsentDump(engine::World& world);

}  // namespace game
