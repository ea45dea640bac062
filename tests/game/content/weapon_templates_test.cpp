// The weapon folder as the shop and the character see it: the rocket first, then one template per
// catalogue entry in type and number order, each building a record that matches its entry.
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/sprite.h"
#include "engine/visual/particle_effect.h"
#include "game/character/projectile.h"
#include "game/character/trail_instance.h"
#include "game/content/weapon_templates.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/weapon_catalogue.h"
#include "game/foundation/weapon_code.h"
#include "game/foundation/weapon_parameters.h"

namespace {

// Member order matters: bind refers to world and store, so it is declared last and destroyed
// first. The store lives in memory, so nothing is left for the next test.
struct WeaponFolder : ::testing::Test {
  std::unique_ptr<engine::PrefsStore> store = engine::PrefsStore::OpenInMemory();
  engine::World world;
  game::ScopedPlayerPrefs bind{world, *store};
  void SetUp() override { game::RegisterWeaponContent(world); }
};

TEST_F(WeaponFolder, ListsTheRocketFirstThenEveryWeaponInOrder) {
  const auto& catalogue = game::GameWeaponCatalogue();
  std::vector<std::string> expected{"PrefWeapons/Rocket"};
  for (const game::WeaponSpec& w : catalogue) expected.push_back(game::WeaponTemplatePath(w.type, w.number));
  // Compares whole vectors, so a missing, extra or misplaced template fails, not just a wrong
  // name.
  EXPECT_EQ(world.resources().List("PrefWeapons"), expected);
}

TEST_F(WeaponFolder, EachTemplateBuildsARecordThatMatchesItsEntry) {
  // Saved before any template is built, because the new record already holds its stock when
  // Instantiate returns. The key ends in type 2, number 3, so the other weapons must still read 0.
  store->SetInt("weapon_total_rounds_23", 40);
  for (const game::WeaponSpec& spec : game::GameWeaponCatalogue()) {
    engine::GameObject* o = world.Instantiate(game::WeaponTemplatePath(spec.type, spec.number));
    ASSERT_NE(o, nullptr) << spec.name;
    auto* w = o->GetComponent<game::WeaponParameters>();
    ASSERT_NE(w, nullptr) << spec.name;
    EXPECT_EQ(w->Type(), spec.type);
    EXPECT_EQ(w->Number(), spec.number);
    EXPECT_EQ(w->damage, spec.damage);
    EXPECT_EQ(w->rounds_store, spec.rounds_store);
    EXPECT_EQ(w->amount_rays, spec.amount_rays);
    // The comparison and the && bind tighter than ?:, so 40 is expected for type 2, number 3 and 0
    // for the rest.
    EXPECT_EQ(w->rounds_total, spec.type == 2 && spec.number == 3 ? 40 : 0) << spec.name;
    EXPECT_TRUE(w->PointSpawnBullet) << spec.name;
    // Comparing presence with the flag tests both directions: a two-handed weapon needs the
    // left-hand point, and a one-handed one must not have it.
    EXPECT_EQ(static_cast<bool>(w->PointLeftHand), spec.two_handed) << spec.name;
    // Type 4 carries a rocket object and no particle system; the other types are the reverse. That
    // is why the isPlaying check below is guarded.
    const bool launcher = spec.type == 4;
    EXPECT_EQ(static_cast<bool>(w->RocketObj), launcher) << spec.name;
    EXPECT_EQ(static_cast<bool>(w->WFX_particleSystem), !launcher) << spec.name;
    if (w->WFX_particleSystem) {
      EXPECT_FALSE(w->WFX_particleSystem->isPlaying()) << spec.name;  // a flash only with a shot
    }
    EXPECT_TRUE(world.resources().HasAsset(w->SoundFire)) << spec.name;
    EXPECT_TRUE(world.resources().HasAsset(w->SoundReload)) << spec.name;
    EXPECT_NE(engine::FindSprite(world.resources(), w->IconWeaponVector.name), nullptr) << spec.name;
    // The copy is given up before the next one is built, so instances don't pile up over the loop.
    world.Destroy(o);
  }
}

TEST_F(WeaponFolder, EffectsRocketAndThePersonsSoundsAreThere) {
  engine::GameObject* rocket = world.Instantiate("PrefWeapons/Rocket");
  ASSERT_NE(rocket, nullptr);
  auto* p = rocket->GetComponent<game::Projectile>();
  ASSERT_NE(p, nullptr);
  // The rocket's references must be wired by the template itself, as nothing here sets them. The
  // explosion is present but inactive, so a fresh rocket doesn't show it.
  EXPECT_TRUE(p->rocket_mesh && p->trail && p->Explosion);
  EXPECT_FALSE(p->Explosion->activeSelf());
  EXPECT_TRUE(world.resources().HasAsset(p->clip_explode));
  engine::GameObject* trail = world.Instantiate("PrefEffects/TrailBullet");
  ASSERT_NE(trail, nullptr);
  EXPECT_TRUE(trail->GetComponent<game::TrailInstance>()->lr);
  EXPECT_NE(world.Instantiate("PrefEffects/BulletHolesMetal"), nullptr);
  for (const char* path : {"Sound/SndNoBullet", "Sound/Player/SndBlowHit", "Sound/Player/SndWeaponChange",
                           "Sound/Player/SndMove", "Sound/Player/Snd_Throw", "Sound/Player/SndJump",
                           "Sound/UseMedical"}) {
    // Loads the clips by path, so a renamed or missing sound fails here with its path in the
    // message.
    EXPECT_NE(engine::LoadAudioClip(world.resources(), path), nullptr) << path;
  }
}

}  // namespace
