#pragma once
// The ad SDK stand-in: banner views, interstitials and the one rewarded-video object, with the
// request builder and event callbacks an ad network SDK offers. Nothing leaves this machine: a
// simulated network (AdNetwork, an engine System) completes loads after a configurable delay,
// fails them on demand, and plays a shown ad for a set time (headless) or until the window's
// close control is used. Every event is delivered on the main thread, from the frame loop.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system.h"

namespace engine::ads {

enum class Gender { Unknown, Male, Female };

struct AdRequest {
  std::vector<std::string> testDevices;
  std::vector<std::string> keywords;
  Gender gender = Gender::Unknown;
  int birthYear = 0, birthMonth = 0, birthDay = 0;
  bool childDirected = false;
  std::map<std::string, std::string> extras;

  class Builder;
};

class AdRequest::Builder {
 public:
  Builder& AddTestDevice(std::string id) { r_.testDevices.push_back(std::move(id)); return *this; }
  Builder& AddKeyword(std::string k) { r_.keywords.push_back(std::move(k)); return *this; }
  Builder& SetGender(Gender g) { r_.gender = g; return *this; }
  Builder& SetBirthday(int year, int month, int day) { r_.birthYear = year; r_.birthMonth = month; r_.birthDay = day; return *this; }
  Builder& TagForChildDirectedTreatment(bool v) { r_.childDirected = v; return *this; }
  Builder& AddExtra(std::string k, std::string v) { r_.extras[std::move(k)] = std::move(v); return *this; }
  AdRequest Build() const { return r_; }
 private:
  AdRequest r_;
};

struct Reward {
  std::string type = "coins";
  double amount = 10;
};

// How the simulated network behaves; every field is a setting.
struct NetworkSettings {
  float loadDelay = 0.5f;       // seconds from LoadAd to loaded / failed
  bool failLoads = false;       // every load fails with failMessage
  std::string failMessage = "No fill";
  float showSeconds = 3.0f;     // a shown ad closes by itself after this long (headless)
  bool autoClose = true;        // false: a shown ad waits for CloseShownAd (the window's control)
  bool rewardOnCompletion = true;  // a rewarded video that plays to its end pays the reward
  Reward reward;
};

class AdNetwork;

// Event lists: handlers are called in the order they were added.
template <class... Args>
struct Event {
  std::vector<std::function<void(Args...)>> handlers;
  void operator+=(std::function<void(Args...)> h) { handlers.push_back(std::move(h)); }
  void operator()(Args... args) const {
    auto copy = handlers;
    for (auto& h : copy) h(args...);
  }
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

class BannerView {
 public:
  BannerView(AdNetwork& net, std::string unitId, AdPosition position);
  ~BannerView();
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  bool visible() const { return visible_; }
  bool loaded() const { return loaded_; }
  bool destroyed() const { return destroyed_; }
  const std::string& unitId() const { return unitId_; }
  AdPosition position() const { return position_; }
  const AdRequest& lastRequest() const { return request_; }

  Event<> OnAdLoaded;
  Event<const std::string&> OnAdFailedToLoad;
  Event<> OnAdOpening;
  Event<> OnAdClosed;
  Event<> OnAdLeavingApplication;

 private:
  friend class AdNetwork;
  AdNetwork& net_;
  std::string unitId_;
  AdPosition position_;
  AdRequest request_;
  bool loaded_ = false, visible_ = false, destroyed_ = false;
};

class InterstitialAd {
 public:
  InterstitialAd(AdNetwork& net, std::string unitId);
  ~InterstitialAd();
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return loaded_; }
  void Show();
  void Destroy();
  const std::string& unitId() const { return unitId_; }
  const AdRequest& lastRequest() const { return request_; }

  Event<> OnAdLoaded;
  Event<const std::string&> OnAdFailedToLoad;
  Event<> OnAdOpening;
  Event<> OnAdClosed;
  Event<> OnAdLeavingApplication;

 private:
  friend class AdNetwork;
  AdNetwork& net_;
  std::string unitId_;
  AdRequest request_;
  bool loaded_ = false, destroyed_ = false;
};

class RewardBasedVideoAd {
 public:
  explicit RewardBasedVideoAd(AdNetwork& net) : net_(net) {}
  void LoadAd(const AdRequest& request, const std::string& unitId);
  bool IsLoaded() const { return loaded_; }
  void Show();
  const std::string& unitId() const { return unitId_; }
  const AdRequest& lastRequest() const { return request_; }

  Event<> OnAdLoaded;
  Event<const std::string&> OnAdFailedToLoad;
  Event<> OnAdOpening;
  Event<> OnAdStarted;
  Event<const Reward&> OnAdRewarded;
  Event<> OnAdClosed;
  Event<> OnAdLeavingApplication;

 private:
  friend class AdNetwork;
  AdNetwork& net_;
  std::string unitId_;
  AdRequest request_;
  bool loaded_ = false;
};

// The simulated network: owns the timers, delivers events from the frame loop, and holds the one
// rewarded-video object. Install it with World::AddSystem; find it with World::GetSystem.
class AdNetwork : public System {
 public:
  explicit AdNetwork(NetworkSettings settings = {});
  ~AdNetwork() override;

  NetworkSettings& settings() { return settings_; }
  void Initialize(const std::string& appId);
  bool initialized() const { return initialized_; }
  const std::string& appId() const { return appId_; }
  RewardBasedVideoAd& rewardBasedVideo() { return video_; }

  // The ad on screen now, for the window to draw: "" when none, else "banner"/"interstitial"/"video".
  const std::string& showing() const { return showingKind_; }
  // The close control of a full-screen ad (also a player leaving a rewarded video early: no reward).
  void CloseShownAd();
  // The player taps the shown ad and leaves for the advertiser: its leave event, nothing is opened.
  void LeaveApplication();

  void FrameStart(World& world) override;
  void Advance(float dt);  // the same as a frame's worth of time passing (tests)

 private:
  friend class BannerView;
  friend class InterstitialAd;
  friend class RewardBasedVideoAd;
  struct Pending {
    float at;
    std::function<void()> fire;
    const void* owner;
  };
  void Schedule(float delay, const void* owner, std::function<void()> fire);
  // One ad's load: after the delay, sets *loaded and calls one of the two.
  void Load(const void* owner, bool* loaded, std::function<void()> onLoaded,
            std::function<void(const std::string&)> onFailed);
  void Cancel(const void* owner);
  void Present(const std::string& kind, const void* owner, std::function<void(bool completed)> onClose,
               std::function<void()> onLeave);

  NetworkSettings settings_;
  std::string appId_;
  bool initialized_ = false;
  float clock_ = 0;
  double lastFrameTime_ = -1;
  std::vector<Pending> pending_;
  RewardBasedVideoAd video_{*this};
  std::string showingKind_;
  const void* showingOwner_ = nullptr;
  std::function<void(bool)> onShownClose_;
  std::function<void()> onShownLeave_;
  float showingUntil_ = 0;
};

}  // namespace engine::ads
