/*
 * Builds a small UI tree once in Awake, then only switches its parts to match the ad network and
 * the wrapper. LateUpdate polls both every frame instead of listening to ad events. The close
 * button does not hide the panel itself: it asks the network to close the ad, and the panel
 * follows at a later poll. A full-screen ad takes precedence over the banner.
 */
#include "game/online/ads_overlay.h"

#include "engine/ads/ads.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "game/online/mobile_ads_scr.h"

namespace game {

namespace ui = engine::ui;

void AdsOverlay::Awake() {
  engine::World& w = world();
  engine::GameObject* canvas = w.CreateObject("CanvasAds", gameObject());
  auto* c = canvas->AddComponent<engine::Canvas>();
  c->sortingOrder = 100;  // above the menu and the HUD
  ui::Rect(canvas)->Stretch();

  engine::GameObject* panel = ui::CreatePanel(w, "PanelAdShown", canvas);
  panel->AddComponent<engine::Image>()->color = engine::Color(0.05f, 0.05f, 0.08f, 0.96f);
  caption_ = ui::CreateText(w, "TextAdShown", panel, "", 36);
  caption_->alignment = engine::Text::Align::MiddleCenter;
  caption_->color = engine::kColorWhite;
  ui::Rect(caption_->gameObject())->Place(engine::Vec2(0.5f), engine::Vec2(800, 80));
  engine::Button* close = ui::CreateButton(w, "ButtonCloseAd", panel, "X");
  ui::Rect(close->gameObject())->Place(engine::Vec2(1, 0), engine::Vec2(60, 60), engine::Vec2(-20, 20), engine::Vec2(1, 0));
  // The listener is stored in the button, so it captures a Ref that can be tested; a raw this
  // could dangle once the component is destroyed.
  engine::Ref<AdsOverlay> self(this);
  close->onClick.AddListener([self] {
    if (!self) return;
    if (auto* net = self->world().GetSystem<engine::ads::AdNetwork>()) net->CloseShownAd();
  });
  panel->SetActive(false);
  panel_ = panel;

  engine::Image* banner = ui::CreateImage(w, "ImageAdBanner", canvas);
  ui::Rect(banner->gameObject())->Place(engine::Vec2(0), engine::Vec2(320, 50), engine::Vec2(0), engine::Vec2(0));
  banner->color = engine::Color(0.95f, 0.95f, 0.85f, 1);
  // Keeps the strip from taking pointer hits meant for controls beneath it.
  banner->raycastTarget = false;
  engine::Text* label = ui::CreateText(w, "TextAdBanner", banner->gameObject(), "Ad", 18);
  label->color = engine::kColorBlack;
  label->alignment = engine::Text::Align::MiddleCenter;
  ui::Rect(label->gameObject())->Stretch();
  banner->gameObject()->SetActive(false);
  banner_ = banner->gameObject();
}

void AdsOverlay::LateUpdate() {
  auto* net = world().GetSystem<engine::ads::AdNetwork>();
  // Without a network neither comparison below holds, so the panel is switched off.
  const std::string kind = net ? net->showing() : std::string();
  bool full = kind == "interstitial" || kind == "video";
  if (panel_ && panel_->activeSelf() != full) panel_->SetActive(full);
  if (full && caption_) caption_->text = kind == "video" ? "Advertisement (video)" : "Advertisement";
  // Looked up again each frame instead of being stored, so a destroyed wrapper just hides the
  // banner.
  MobileAdsScr* ads = MobileAdsScr::AdsBuild(world());
  bool bannerShown = ads && ads->bannerView && ads->bannerView->visible() && !full;
  if (banner_ && banner_->activeSelf() != bannerShown) banner_->SetActive(bannerShown);
}

}  // namespace game
