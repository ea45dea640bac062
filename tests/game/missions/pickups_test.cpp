// Money boxes and training targets: a box pays once and stays collected in the next scene on the
// same saved keys, only the local player's body or car collects, duplicate ids are an error at
// load, and a target falls, reports once and is removed 5 s later.
#include <set>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/image.h"
#include "engine/visual/shape_visual.h"
#include "game/missions/box_money.h"
#include "game/missions/dummy.h"
#include "game/missions/mission_rules.h"
#include "tests/game/missions/mission_fixture.h"

namespace missiontest {
namespace {

using engine::Vec3;
using game::boxMoney;

// Works on the pick-ups of the loaded map with the mission controller switched off, so money
// changes come from the boxes a test touches.
class PickUps : public MissionWorld {
 protected:
  void SetUp() override {
    MissionWorld::SetUp();
    if (HasFatalFailure()) return;
    tasks->SetEnabled(false);
  }
  // Skips mission pick-ups through worldBox, as those carry no id of their own. Returns null when
  // no box has the id.
  boxMoney* Box(int id) {
    for (boxMoney* b : world->FindObjectsOfType<boxMoney>(true)) {
      if (b->worldBox() && b->IdBox == id) return b;
    }
    return nullptr;
  }
  // A collected box keeps its object active and loses its collider and its shape, so activeSelf
  // would not tell whether it can still be taken.
  bool Shown(boxMoney* b) {
    return b->gameObject()->GetComponent<engine::Collider>()->enabled() &&
           b->gameObject()->GetComponent<engine::ShapeVisual>()->enabled();
  }
};

TEST_F(PickUps, AMoneyBoxPaysOnceAndStaysCollectedInTheNextScene) {
  boxMoney* box = Box(1);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(Shown(box));
  // Read before the touch and compared with the balance, which starts at zero.
  const int amount = box->AddMoney;
  ASSERT_GT(amount, 0);
  Teleport(box->transform().position());
  Frames(3);
  EXPECT_EQ(Money(), amount);
  EXPECT_EQ(Saved(game::KeyBoxMoney(1).c_str()), 1);
  EXPECT_FALSE(Shown(box));
  EXPECT_TRUE(box->gameObject()->activeSelf()) << "the object itself stays";
  // The player steps away and returns, so the box gets a fresh entry and not just a continued
  // contact.
  Teleport(box->transform().position() + Vec3(5, 0, 0));
  Frames(3);
  Teleport(box->transform().position());
  Frames(3);
  EXPECT_EQ(Money(), amount) << "paid once";

  // The map again, on the same saved keys: the box is inert, the others are there.
  world->LoadScene("Map");
  // The new scene and its boxes come up during these frames, so the box has to be looked up again.
  Frames(3);
  boxMoney* again = Box(1);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, box);
  EXPECT_FALSE(Shown(again));
  EXPECT_TRUE(Shown(Box(2)));
}

TEST_F(PickUps, OnlyThePlayerAndVehicleTagsOnTheLocalLayersCollect) {
  struct Case {
    const char* tag;
    int layer;
    bool collects;
  };
  namespace layer = engine::physics::layer;
  // Tag and layer must both fit. The last four cases each break one of the two: a remote layer
  // under a good tag, or a wrong tag on a local layer.
  for (Case c : {Case{"Player", layer::LocalPlayer, true}, Case{"Vehicle", layer::Vehicle, true},
                 Case{"Player", layer::RemotePlayer, false}, Case{"Vehicle", layer::RemoteVehicle, false},
                 Case{"Enemy", layer::LocalPlayer, false}, Case{"Untagged", layer::Vehicle, false}}) {
    engine::GameObject* o = world->CreateObject("Toucher");
    o->SetTag(c.tag);
    o->SetLayer(c.layer);
    auto* col = o->AddComponent<engine::BoxCollider>();
    EXPECT_EQ(boxMoney::Collects(col), c.collects) << c.tag << " on " << c.layer;
    world->Destroy(o);
  }
  // A car's body collider under its root: the rigid body's object decides.
  engine::GameObject* car = world->CreateObject("Car");
  car->SetTag("Vehicle");
  car->SetLayer(layer::Vehicle);
  // Kinematic, so the car does not fall during the frame below.
  car->AddComponent<engine::RigidBody>()->SetKinematic(true);
  engine::GameObject* shell = world->CreateObject("Body", car);
  auto* col = shell->AddComponent<engine::BoxCollider>();
  Frames(1);
  // The shell has neither the tag nor the layer itself, so a true result must come from the body
  // on the root.
  EXPECT_TRUE(boxMoney::Collects(col));
}

TEST_F(PickUps, ALocalCarDrivenThroughABoxCollectsIt) {
  boxMoney* box = Box(2);
  ASSERT_NE(box, nullptr);
  engine::GameObject* car = world->CreateObject("Car");
  car->SetTag("Vehicle");
  car->SetLayer(engine::physics::layer::Vehicle);
  // Six units out along z and driven back at 8 units a second, the car reaches the box well within
  // the 3 s allowed.
  car->transform().SetPosition(box->transform().position() + Vec3(0, 0.7f, 6));
  car->AddComponent<engine::BoxCollider>()->SetSize(Vec3(1.8f, 1.2f, 3.8f));
  auto* rb = car->AddComponent<engine::RigidBody>();
  rb->SetMass(1200);
  rb->SetVelocity(Vec3(0, 0, -8));
  ASSERT_TRUE(FramesUntil([&] { return Money() == box->AddMoney; }, 3));
  EXPECT_EQ(Saved(game::KeyBoxMoney(2).c_str()), 1);
}

TEST_F(PickUps, BoxesWithOneIdAreAnErrorAndTheSecondIsLeftOut) {
  engine::log::Capture capture;
  std::vector<boxMoney*> boxes;
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* o = world->CreateObject("Box" + std::to_string(i));
    auto* b = o->AddComponent<boxMoney>();
    b->IdBox = i == 2 ? 7 : 7 - i;  // 7, 6, 7
    boxes.push_back(b);
  }
  auto dup = game::DuplicateBoxIds(boxes);
  // Just the later box of a pair is returned. The first with the id keeps working, and the box
  // with id 6 is not involved.
  ASSERT_EQ(dup.size(), 1u);
  EXPECT_EQ(dup[0], boxes[2]);
  EXPECT_TRUE(capture.Contains("share IdBox 7")) << "a clear error names the two boxes";
  // Parcels and point targets carry no id: never duplicates.
  boxes[0]->TaskBox = true;
  // With the first box marked as a mission pick-up, one box with id 7 is left and nothing clashes.
  EXPECT_TRUE(game::DuplicateBoxIds(boxes).empty());
}

TEST_F(PickUps, TheMapHasOneBoxPerIdUnderBoxMoney) {
  std::set<int> ids;
  engine::GameObject* root = tasks->getToPoint.BoxMoney.Get();
  ASSERT_NE(root, nullptr);
  for (engine::Transform* c : root->transform().children()) {
    auto* b = c->gameObject()->GetComponent<boxMoney>();
    ASSERT_NE(b, nullptr);
    // insert reports false in second when the id is already in the set, which is how a repeat
    // shows.
    EXPECT_TRUE(ids.insert(b->IdBox).second) << b->IdBox;
    EXPECT_GT(b->AddMoney, 0);
  }
  EXPECT_GE(ids.size(), 10u);
}

TEST_F(PickUps, ATargetFallsReportsOnceAndIsRemovedFiveSecondsLater) {
  // SetUp switched the controller off. It is needed here, because the target's report goes to the
  // running training.
  tasks->SetEnabled(true);
  tasks->StartCombatTraining();
  Frames(2);
  // A target of level 1's health, set before its first frame as the spawner does.
  engine::GameObject* t = world->Instantiate(game::kDummyTemplate, tasks->combatTraining.PointSpawn->transform().position());
  ASSERT_NE(t, nullptr);
  auto* d = t->GetComponent<game::Dummy>();
  // Must be set before the first frame: the starting health is taken then, and the bar is filled
  // as a share of it.
  d->DummyHP = 160;
  Frames(1);
  EXPECT_EQ(d->DummyHPStart(), 160);
  engine::Image* fill = d->DummyHPFill.Get();
  ASSERT_NE(fill, nullptr);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1);
  t->SendMessage("ApplyDamage", 50);
  Frames(1);
  // 160 - 50 = 110, so the bar shows 110 / 160, about 0.69. The next hit leaves 60 / 160.
  EXPECT_NEAR(fill->fillAmount(), 110.0f / 160, 1e-4f);
  t->SendMessage("ApplyDamage", 50);
  Frames(1);
  EXPECT_NEAR(fill->fillAmount(), 60.0f / 160, 1e-4f);
  engine::GameObject* body = d->Body.Get();
  const float hanging = body->transform().position().y;
  t->SendMessage("ApplyDamage", 70);
  Frames(1);
  // 70 against the 60 left would be -10, but a target's health stops at zero, unlike an enemy's.
  EXPECT_EQ(d->DummyHP, 0);
  EXPECT_TRUE(d->reported());
  EXPECT_EQ(tasks->combatTraining.NumberDestroyedTarget, 1);
  // The fall comes from two changes on the board: the hinge that held it is gone and gravity is
  // on.
  EXPECT_FALSE(body->GetComponent<engine::HingeJoint>());
  EXPECT_TRUE(body->GetComponent<engine::RigidBody>()->useGravity());
  t->SendMessage("ApplyDamage", 70);
  Frames(30);
  EXPECT_EQ(tasks->combatTraining.NumberDestroyedTarget, 1) << "reported once";
  EXPECT_LT(body->transform().position().y, hanging - 0.2f) << "it dropped";
  engine::Ref<engine::GameObject> ref(t);
  // Counted from the fatal hit: about 0.6 s has passed already, so this reaches about 4.8 s and
  // the next wait about 5.2 s, on both sides of five.
  Seconds(4.2f);
  EXPECT_TRUE(ref);
  Seconds(0.4f);
  EXPECT_FALSE(ref);
}

class DamagedLevels : public MissionWorld {
 protected:
  // One value above its range, one below zero and one huge, placed before the scene loads.
  void Prefill() override {
    Prefs().SetInt(game::KeyTaskLevelBox, 57);
    Prefs().SetInt(game::KeyTaskLevelEliminateGang, -4);
    Prefs().SetInt(game::KeyBattleNoRulesLevel, 2000000000);
  }
};

TEST_F(DamagedLevels, LevelsOutsideTheirRangeAreReadAsTheNearestBoundWithAWarning) {
  // Opened before the missions start, since the warnings come when they read their saved levels.
  engine::log::Capture capture;
  Seconds(1);
  RunAutomatic(0);
  Frames(2);
  // 57 is read as the upper bound, 10. The gang's -4 becomes 0 below, which again means one enemy.
  EXPECT_EQ(tasks->taskBox.TaskLevel, 10);
  RunAutomatic(2);
  // Clears the start flag, so the gang mission sets itself up from its own saved level.
  tasks->eliminateGang.TaskStart = false;
  Frames(2);
  EXPECT_EQ(tasks->eliminateGang.TaskLevel, 0);
  EXPECT_EQ(tasks->eliminateGang.MustEnemy, 1);
  tasks->StartBattleNoRules();
  EXPECT_EQ(tasks->battleNoRules.TaskLevel, game::missions::kMaxSavedLevel);
  EXPECT_TRUE(capture.Contains("TaskLevelEliminateGang")) << "the bad key is named";
  // A fight won at the bound pays without leaving 32 bits.
  tasks->battleNoRules.InstEnemy->SendMessage("ApplyDamage", 1 << 30);
  Frames(3);
  EXPECT_EQ(Money(), game::missions::FightReward(game::missions::kMaxSavedLevel));
}

TEST(MoneyRules, AddingSaturatesAtThe32BitBounds) {
  engine::World w;
  auto store = engine::PrefsStore::OpenInMemory();
  // Declared last and so released first, while the world and the store it ties together still
  // exist.
  game::ScopedPlayerPrefs bind(w, *store);
  game::PlayerPrefs::Of(w).SetInt(game::KeyPlayerMoney, 2147483000);
  game::missions::AddPlayerMoney(w, 5000);
  // 2147483000 + 5000 would pass the 32-bit maximum by 4353. The sum stops at 2147483647 instead
  // of wrapping to a negative balance.
  EXPECT_EQ(game::PlayerPrefs::Of(w).GetInt(game::KeyPlayerMoney), 2147483647);
  game::PlayerPrefs::Of(w).SetInt(game::KeyPlayerMoney, -100);
  game::missions::AddPlayerMoney(w, 300);
  EXPECT_EQ(game::PlayerPrefs::Of(w).GetInt(game::KeyPlayerMoney), 200) << "a negative balance is paid into";
}

}  // namespace
}  // namespace missiontest
