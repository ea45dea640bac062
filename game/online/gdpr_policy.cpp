#include "game/online/gdpr_policy.h"

#include "engine/core/game_object.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/online/mobile_ads_scr.h"

namespace game {

namespace {

void Show(engine::Ref<engine::GameObject>& o, bool shown) {
  if (o && o->activeSelf() != shown) o->SetActive(shown);
}

}  // namespace

void GDPRPolicy::Update() {
  acceptedGDPR = PlayerPrefs::GetInt(KeyAcceptedGDPR);
  acceptedAds = PlayerPrefs::GetInt(KeyAcceptedAds);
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
  MobileAdsScr::SetConsentChoice(idChoice);
  acceptedAds = 1;
  PlayerPrefs::SetInt(KeyAcceptedAds, 1);
}

void GDPRPolicy::ButtonGDPR(int idButton) {
  if (idButton == 1) {
    acceptedGDPR = 1;
    PlayerPrefs::SetInt(KeyAcceptedGDPR, 1);
  } else if (idButton == 0) {
    acceptedAds = 0;
    PlayerPrefs::SetInt(KeyAcceptedAds, 0);
  }
}

void GDPRPolicy::EnablePanel() {
  acceptedAds = 0;
  PlayerPrefs::SetInt(KeyAcceptedAds, 0);
}

}  // namespace game
