/*
 * Simulates an ad network on a clock that moves only in Advance, which each frame start calls.
 * Loads wait as timed entries; a shown ad occupies a single slot until it is closed or cancelled.
 * The ad objects pass their own address as owner, and Cancel uses it to withdraw their work.
 * Pending callbacks point into those objects, so the banner and interstitial destructors cancel,
 * and the network must outlive both.
 */
#include "engine/ads/ads.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine::ads {

// --- the network ---

AdNetwork::AdNetwork(NetworkSettings settings) : settings_(std::move(settings)) {}
AdNetwork::~AdNetwork() = default;

void AdNetwork::Initialize(const std::string& appId) {
  appId_ = appId;
  initialized_ = true;
}

void AdNetwork::Schedule(float delay, const void* owner, std::function<void()> fire) {
  pending_.push_back({clock_ + std::max(0.0f, delay), std::move(fire), owner});
}

// The settings are read when the entry fires, so a change to failLoads during the wait still
// counts. The flag is set before the callback, which lets an OnAdLoaded handler call Show at once.
void AdNetwork::Load(const void* owner, bool* loaded, std::function<void()> onLoaded,
                     std::function<void(const std::string&)> onFailed) {
  Cancel(owner);  // a new request replaces a pending one
  Schedule(settings_.loadDelay, owner, [this, loaded, onLoaded = std::move(onLoaded), onFailed = std::move(onFailed)] {
    *loaded = !settings_.failLoads;
    if (*loaded) {
      onLoaded();
    } else {
      onFailed(settings_.failMessage);
    }
  });
}

// If the owner's ad is on screen, it goes away without its close callback.
void AdNetwork::Cancel(const void* owner) {
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [owner](auto& p) { return p.owner == owner; }),
                 pending_.end());
  if (showingOwner_ == owner) {
    showingKind_.clear();
    showingOwner_ = nullptr;
    onShownClose_ = nullptr;
  }
}

void AdNetwork::Present(const std::string& kind, const void* owner, std::function<void(bool)> onClose,
                        std::function<void()> onLeave) {
  onShownLeave_ = std::move(onLeave);
  showingKind_ = kind;
  showingOwner_ = owner;
  onShownClose_ = std::move(onClose);
  showingUntil_ = clock_ + settings_.showSeconds;
}

void AdNetwork::CloseShownAd() {
  if (showingKind_.empty()) return;
  // With an ad shown at 2.0 for 3 seconds, closing at 4.0 gives false and at 5.0 true; the small
  // tolerance absorbs float rounding.
  bool completed = clock_ + 1e-6f >= showingUntil_;
  // The slot is emptied before the callback runs, so an ad that a close handler presents is not
  // wiped afterwards.
  auto cb = std::move(onShownClose_);
  showingKind_.clear();
  showingOwner_ = nullptr;
  onShownClose_ = nullptr;
  if (cb) cb(completed);
}

void AdNetwork::LeaveApplication() {
  if (showingKind_.empty() || !onShownLeave_) return;
  auto leave = onShownLeave_;
  leave();
}

void AdNetwork::FrameStart(World& world) {
  double now = world.time().time;
  // The first frame has no earlier time to subtract, so it uses the world's deltaTime.
  float dt = lastFrameTime_ < 0 ? world.time().deltaTime : static_cast<float>(now - lastFrameTime_);
  lastFrameTime_ = now;
  Advance(dt);
}

void AdNetwork::Advance(float dt) {
  clock_ += dt;
  // Fire what is due; a handler may schedule more (a reload after a failure).
  for (;;) {
    // The search restarts each round because a callback may add or cancel entries, which
    // invalidates iterators. Due entries fire in the order they were scheduled, not by due time.
    auto it = std::find_if(pending_.begin(), pending_.end(), [this](auto& p) { return p.at <= clock_ + 1e-6f; });
    if (it == pending_.end()) break;
    auto fire = std::move(it->fire);
    pending_.erase(it);
    fire();
  }
  if (!showingKind_.empty() && settings_.autoClose && clock_ + 1e-6f >= showingUntil_) CloseShownAd();
}

// --- banner ---

BannerView::BannerView(AdNetwork& net, std::string unitId, AdPosition position)
    : net_(net), unitId_(std::move(unitId)), position_(position) {}
BannerView::~BannerView() { net_.Cancel(this); }

void BannerView::LoadAd(const AdRequest& request) {
  if (destroyed_) return;
  request_ = request;
  net_.Load(this, &loaded_, [this] {
    visible_ = true;  // a loaded banner shows itself, as SDK banners do
    OnAdLoaded();
  }, [this](const std::string& m) { OnAdFailedToLoad(m); });
}

void BannerView::Show() {
  if (!destroyed_) visible_ = true;
}
void BannerView::Hide() { visible_ = false; }
void BannerView::Destroy() {
  destroyed_ = true;
  visible_ = false;
  loaded_ = false;
  net_.Cancel(this);
}

// --- interstitial ---

InterstitialAd::InterstitialAd(AdNetwork& net, std::string unitId) : net_(net), unitId_(std::move(unitId)) {}
InterstitialAd::~InterstitialAd() { net_.Cancel(this); }

void InterstitialAd::LoadAd(const AdRequest& request) {
  if (destroyed_) return;
  request_ = request;
  net_.Load(this, &loaded_, [this] { OnAdLoaded(); }, [this](const std::string& m) { OnAdFailedToLoad(m); });
}

void InterstitialAd::Show() {
  if (destroyed_ || !loaded_) return;
  loaded_ = false;  // an interstitial shows once
  // Runs before Present, so showing() does not name this ad yet while the opening handlers run.
  OnAdOpening();
  net_.Present("interstitial", this, [this](bool) { OnAdClosed(); }, [this] { OnAdLeavingApplication(); });
}

void InterstitialAd::Destroy() {
  destroyed_ = true;
  loaded_ = false;
  net_.Cancel(this);
}

// --- rewarded video ---

void RewardBasedVideoAd::LoadAd(const AdRequest& request, const std::string& unitId) {
  request_ = request;
  unitId_ = unitId;
  net_.Load(this, &loaded_, [this] { OnAdLoaded(); }, [this](const std::string& m) { OnAdFailedToLoad(m); });
}

void RewardBasedVideoAd::Show() {
  if (!loaded_) return;
  loaded_ = false;
  OnAdOpening();
  OnAdStarted();
  net_.Present("video", this, [this](bool completed) {
    // The reward comes before the close event, and both settings are read at closing time.
    if (completed && net_.settings_.rewardOnCompletion) OnAdRewarded(net_.settings_.reward);
    OnAdClosed();
  }, [this] { OnAdLeavingApplication(); });
}

}  // namespace engine::ads
