// The consent dialog in the real menu scene, driven by pressing its buttons by name.
#include <gtest/gtest.h>

#include "game/online/gdpr_policy.h"
#include "tests/game/ui/interface_fixture.h"

namespace game::test {
namespace {

// Aggregate with the order dialog, ads page, policy page. The defaulted comparison lets one
// expectation check all three at once.
struct Page {
  bool dialog, ads, policy;
  bool operator==(const Page&) const = default;
};

// The pages are read through the hierarchy, so a page still switched on inside a hidden dialog
// counts as not shown. After ButtonAgree the result is therefore all false although FormGDPR
// itself is active.
Page Shown(engine::World& w) {
  auto* g = w.FindObjectOfType<GDPRPolicy>();
  return {g->PanelPrivacyPolicy->activeSelf(), g->FormAds->activeInHierarchy(), g->FormGDPR->activeInHierarchy()};
}

TEST(Consent, FirstRunAsksForTheChoiceThenThePolicyThenStaysHidden) {
  InterfaceWorld t;
  t.LoadMenu();
  EXPECT_EQ(Shown(t.world), (Page{true, true, false}));

  ASSERT_TRUE(t.events().Press("ButtonLessRelevant"));
  t.Step();
  EXPECT_EQ(Shown(t.world), (Page{true, false, true}));
  // Progress and answer are stored apart: KeyAcceptedAds belongs to the dialog, while
  // ConsentChoice is what the ad requests use.
  EXPECT_EQ(PlayerPrefs::Of(t.world).GetInt(KeyAcceptedAds), 1);
  EXPECT_EQ(MobileAdsScr::ConsentChoice(t.world), 1);

  ASSERT_TRUE(t.events().Press("ButtonAgree"));
  t.Step();
  EXPECT_EQ(Shown(t.world), (Page{false, false, false}));
  EXPECT_EQ(PlayerPrefs::Of(t.world).GetInt(KeyAcceptedGDPR), 1);
  // Hidden with the policy page left shown inside it.
  EXPECT_TRUE(t.world.FindObjectOfType<GDPRPolicy>()->FormGDPR->activeSelf());

  t.world.LoadSceneNow(0);  // a later start
  t.Step();
  EXPECT_EQ(Shown(t.world), (Page{false, false, false}));
}

TEST(Consent, BackFromThePolicyPageReopensTheAdsPage) {
  InterfaceWorld t;
  t.LoadMenu();
  ASSERT_TRUE(t.events().Press("ButtonRelevantAds"));
  t.Step();
  EXPECT_EQ(MobileAdsScr::ConsentChoice(t.world), 0);
  ASSERT_TRUE(t.events().Press("ButtonBack"));
  t.Step();
  EXPECT_EQ(Shown(t.world), (Page{true, true, false}));
  // Back returns the flag to 0, its value before the first choice, so the ads page is open again
  // and a new answer is needed.
  EXPECT_EQ(PlayerPrefs::Of(t.world).GetInt(KeyAcceptedAds), 0);
}

TEST(Consent, OnlyTheTwoChoicesAndTheTwoPolicyButtonsChangeAnything) {
  InterfaceWorld t;
  t.LoadMenu();
  auto* g = t.world.FindObjectOfType<GDPRPolicy>();
  // The handlers are called directly to pass values the dialog does not know, here one on each
  // side of the valid 0 and 1.
  g->GDPRAds(2);
  g->GDPRAds(-1);
  g->ButtonGDPR(7);
  t.Step();
  EXPECT_EQ(Shown(t.world), (Page{true, true, false}));
  EXPECT_EQ(PlayerPrefs::Of(t.world).GetInt(KeyAcceptedAds), 0);
  EXPECT_EQ(PlayerPrefs::Of(t.world).GetInt(KeyAcceptedGDPR), 0);
  // An absent choice differs from a stored 0, which is the answer of ButtonRelevantAds; hence the
  // optional.
  EXPECT_FALSE(MobileAdsScr::ConsentChoice(t.world).has_value());
}

TEST(Consent, ReopeningFromTheMenuClosesRightAfterTheChoice) {
  InterfaceWorld t;
  // Both flags must be stored before the menu loads, since the dialog decides at its start whether
  // to show.
  PlayerPrefs::Of(t.world).SetInt(KeyAcceptedAds, 1);
  PlayerPrefs::Of(t.world).SetInt(KeyAcceptedGDPR, 1);
  t.LoadMenu();
  EXPECT_EQ(Shown(t.world), (Page{false, false, false}));
  ASSERT_TRUE(t.events().Press("ButtonSetting"));
  ASSERT_TRUE(t.events().Press("ButtonPrivacy"));
  t.Step();
  EXPECT_EQ(Shown(t.world), (Page{true, true, false}));
  ASSERT_TRUE(t.events().Press("ButtonRelevantAds"));
  t.Step();
  // With the policy already accepted, the choice closes the whole dialog instead of leading on to
  // the policy page.
  EXPECT_EQ(Shown(t.world), (Page{false, false, false}));
}

}  // namespace
}  // namespace game::test
