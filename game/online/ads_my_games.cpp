/*
 * Decides at menu start whether to offer another game, and fetches what the banner needs over
 * HTTP. Start filters out the first run and the resting starts; then OnlineCheck, PromotionLookup
 * and BannerDownload run as a chain of coroutines, each starting the next only when its own reply
 * passes. They hand results on through numberLine, numberAdsServer and urlGames, which the button
 * handlers read later. Progress is mirrored as a short word into the state kept by WebServices.
 */
#include "game/online/ads_my_games.h"

#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/http/http.h"
#include "engine/platform/platform.h"
#include "engine/ui/image.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/online/web_replies.h"
#include "game/online/web_services.h"
#include "game/ui/interface_hooks.h"

namespace game {

namespace {

engine::http::HttpSystem& Http(engine::World& w) { return engine::http::HttpSystem::Of(w); }

}  // namespace

// The number and the identifier are copied at the moment of the call, so a field has to be
// assigned before the SetState that should publish it.
void AdsMyGames::SetState(const char* state) {
  WebServices::State& s = WebServices::Of(world()).state;
  s.banner = state;
  s.bannerNumber = numberAdsServer;
  s.bannerStore = urlGames;
}

void AdsMyGames::Start() {
  PlayerPrefs& prefs = PlayerPrefs::Of(world());
  if (prefs.GetInt(KeyFirstStartGame) == 0) {
    prefs.SetInt(KeyFirstStartGame, 1);
    SetState("first-run");
    return;
  }
  tempClose = prefs.GetInt(KeyTempClose);
  // The counter is lowered on the start that it suppresses: a saved 5 becomes 4, 3, 2, 1 and 0
  // over five skipped starts, and the sixth start goes on to the lookup.
  if (tempClose > 0) {
    --tempClose;
    prefs.SetInt(KeyTempClose, tempClose);
    SetState("resting");
    return;
  }
  numberLine = engine::Platform::Of(world()).systemLanguage == "ru" ? 1 : 0;
  // Without a configured web service no request goes out, and the state word stays as it was.
  if (!WebServices::Of(world()).configured()) return;
  SetState("checking");
  StartCoroutine(OnlineCheck());
}

engine::Routine AdsMyGames::OnlineCheck() {
  const std::string url = WebServices::Of(world()).promoBase + "/myAds/sendClickAds.php";
  auto req = Http(world()).PostForm(url, engine::http::Form().Add("command", "internetConnect"));
  while (!req->done()) co_await engine::NextFrame();
  if (!req->ok() || req->text() != "online") {
    SetState("none");
    co_return;
  }
  StartCoroutine(PromotionLookup());
}

engine::Routine AdsMyGames::PromotionLookup() {
  SetState("looking-up");
  const std::string url = WebServices::Of(world()).promoBase + "/myAds/sendClickAds.php";
  const std::string line = std::to_string(numberLine);
  auto ads = Http(world()).PostForm(url, engine::http::Form().Add("command", "checkNewAds").Add("numberLine", line));
  while (!ads->done()) co_await engine::NextFrame();
  // A failed request and a reply that is not a decimal number both end up as nullopt, so the one
  // test below covers both.
  std::optional<int> number = ads->ok() ? ParseDecimal(ads->text()) : std::nullopt;
  if (!number) {
    SetState("none");
    co_return;
  }
  numberAdsServer = *number;
  // ButtonAds saves this number and ButtonClose does not, so a promotion that was merely closed
  // can come back after its rest.
  if (numberAdsServer == PlayerPrefs::Of(world()).GetInt(KeyNumberAds)) {
    SetState("none");
    co_return;
  }
  auto link = Http(world()).PostForm(url, engine::http::Form().Add("command", "checkLinkGame").Add("numberLine", line));
  while (!link->done()) co_await engine::NextFrame();
  if (!link->ok()) {
    SetState("none");
    co_return;
  }
  // Only an identifier of letters, digits, "." and "_" reaches the store address; never our own.
  const std::string& id = link->text();
  if (!ValidStoreIdentifier(id) || id == engine::Platform::Of(world()).applicationIdentifier) {
    SetState("none");
    co_return;
  }
  // Assigned only after the check above, because ButtonAds appends urlGames to the store prefix
  // without testing its characters again.
  urlGames = id;
  StartCoroutine(BannerDownload());
}

engine::Routine AdsMyGames::BannerDownload() {
  SetState("downloading");
  const std::string url =
      WebServices::Of(world()).promoPlainBase + "/myAds/AdsBaner_" + std::to_string(numberLine) + ".png";
  auto req = Http(world()).GetPicture(url);
  while (!req->done()) co_await engine::NextFrame();
  if (!req->ok()) {
    engine::log::Info("Ошибка: " + req->error());
    SetState("none");
    co_return;
  }
  // textureAds keeps shared ownership of the picture, so the picture outlives the request that
  // ends with this coroutine.
  textureAds = req->picture();
  if (imageBanerAds) {
    engine::Sprite s;
    s.name = "AdsBaner_" + std::to_string(numberLine);
    s.size = engine::Vec2(static_cast<float>(textureAds->width), static_cast<float>(textureAds->height));
    s.picture = textureAds;
    s.pivot = engine::Vec2(0.5f, 0.5f);
    s.pixelsPerUnit = 100;
    imageBanerAds->sprite = s;
  }
  // The panel is activated last, so a failure at an earlier step leaves it untouched.
  if (PanelBaner) PanelBaner->SetActive(true);
  SetState("shown");
}

void AdsMyGames::ButtonAds() {
  // urlGames stays empty until a lookup has accepted an identifier, so a press before that does
  // nothing.
  if (urlGames.empty()) return;
  OpenExternalAddress(world(), kStorePrefix + urlGames);
  PlayerPrefs::Of(world()).SetInt(KeyNumberAds, numberAdsServer);
  if (WebServices::Of(world()).configured()) {
    engine::http::Form form;
    form.Add("command", "clickAds")
        .Add("fromGame", engine::Platform::Of(world()).applicationIdentifier)
        .Add("numberAdsServer", std::to_string(numberAdsServer))
        .Add("numberLine", std::to_string(numberLine));
    // The reply is ignored; the request runs to its end on its own routine.
    auto req = Http(world()).PostForm(WebServices::Of(world()).promoBase + "/myAds/sendClickAds.php", form);
    // The request is a parameter and not a capture: a coroutine copies its parameters into its
    // frame, while captures live in the lambda object, a temporary that is gone after this
    // statement. A captured pointer would dangle at the first resume.
    StartCoroutine([](std::shared_ptr<engine::http::Request> r) -> engine::Routine {
      while (!r->done()) co_await engine::NextFrame();
    }(req));
  }
  if (PanelBaner) PanelBaner->SetActive(false);
  SetState("opened");
}

void AdsMyGames::ButtonClose() {
  if (PanelBaner) PanelBaner->SetActive(false);
  tempClose = closeAds;
  PlayerPrefs::Of(world()).SetInt(KeyTempClose, closeAds);
  SetState("closed");
}

}  // namespace game
