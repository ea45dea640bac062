/*
 * Drives the consent dialog from two saved flags that Update reads again every frame. The button
 * handlers therefore only write flags, and the next Update changes what is visible; GDPRAds also
 * hands the choice to the ad wrapper's consent store.
 */
#include "game/online/gdpr_policy.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/online/mobile_ads_scr.h"

namespace game {

namespace {

void Show(engine::Ref<engine::GameObject>& o, bool shown) {
  if (o && o->activeSelf() != shown) o->SetActive(shown);
}

}  // namespace

nlohmann::json ConsentDump(engine::World& world) {
  GDPRPolicy* gdpr = world.FindObjectOfType<GDPRPolicy>();
  if (!gdpr) return nullptr;
  // activeInHierarchy also requires active parents, so a form inside the hidden panel is reported
  // as not shown although its own flag is on.
  auto shown = [](const engine::GameObject* o) { return o && o->activeInHierarchy(); };
  return {{"PanelPrivacyPolicy", shown(gdpr->PanelPrivacyPolicy.Get())},
          {"FormAds", shown(gdpr->FormAds.Get())},
          {"FormGDPR", shown(gdpr->FormGDPR.Get())}};
}

void GDPRPolicy::Update() {
  acceptedGDPR = PlayerPrefs::Of(world()).GetInt(KeyAcceptedGDPR);
  acceptedAds = PlayerPrefs::Of(world()).GetInt(KeyAcceptedAds);
  // The ads choice is tested first, so clearing acceptedAds reopens the dialog at the ads page
  // even when the policy is already accepted.
  if (acceptedAds == 0) {
    Show(PanelPrivacyPolicy, true);
    Show(FormAds, true);
    Show(FormGDPR, false);
  } else if (acceptedGDPR == 0) {
    Show(PanelPrivacyPolicy, true);
    Show(FormGDPR, true);
    Show(FormAds, false);
  } else {
    Show(PanelPrivacyPolicy, false);
    Show(FormGDPR, true);
    Show(FormAds, false);
  }
}

void GDPRPolicy::GDPRAds(int idChoice) {
  if (idChoice != 0 && idChoice != 1) return;
  MobileAdsScr::SetConsentChoice(world(), idChoice);
  acceptedAds = 1;
  PlayerPrefs::Of(world()).SetInt(KeyAcceptedAds, 1);
}

void GDPRPolicy::ButtonGDPR(int idButton) {
  if (idButton == 1) {
    acceptedGDPR = 1;
    PlayerPrefs::Of(world()).SetInt(KeyAcceptedGDPR, 1);
  } else if (idButton == 0) {
    // Only the ads flag is cleared; an earlier acceptance of the policy stays saved.
    acceptedAds = 0;
    PlayerPrefs::Of(world()).SetInt(KeyAcceptedAds, 0);
  }
}

void GDPRPolicy::EnablePanel() {
  acceptedAds = 0;
  PlayerPrefs::Of(world()).SetInt(KeyAcceptedAds, 0);
}

}  // namespace game
