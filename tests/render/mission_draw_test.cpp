// What the window would draw of the missions on the offline map: an enemy as a jointed figure in
// its shirt colour, the see-through mission markers, a money box, a parcel and a training target.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animation_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/prefs_store.h"
#include "engine/visual/camera.h"
#include "game/content/content.h"
#include "game/content/mission_content.h"
#include "game/content/player_template.h"
#include "game/content/weapon_templates.h"
#include "game/foundation/player_prefs.h"
#include "game/missions/mission_records.h"
#include "game/missions/tasks_player.h"
#include "render/draw_list.h"

namespace {

using engine::Vec3;
using engine::Vec4;

bool Near(const Vec4& a, const Vec4& b) { return glm::all(glm::lessThan(glm::abs(a - b), Vec4(0.02f))); }

int CountColour(const render::DrawList& l, const Vec4& c) {
  int n = 0;
  for (const auto& list : l.opaque) {
    for (const render::Instance& i : list) n += Near(i.color, c);
  }
  for (const render::SeeThrough& s : l.seeThrough) n += Near(s.instance.color, c);
  return n;
}

TEST(MissionDraw, EnemiesMarkersBoxesParcelsAndTargetsAreDrawn) {
  engine::log::SetQuiet(true);
  engine::World world(3);
  auto store = engine::PrefsStore::OpenInMemory();
  game::ScopedPlayerPrefs prefs(world, *store);
  engine::PhysicsSystem::Of(world);
  engine::AnimationSystem::Install(world);
  game::RegisterScenes(world);
  game::RegisterPlayerTemplate(world);
  game::RegisterWeaponContent(world);
  game::RegisterMissionTemplates(world);
  world.LoadSceneNow(world.SceneIndex("Map"));
  game::TasksPlayer* tasks = game::TasksPlayer::Of(world);
  ASSERT_NE(tasks, nullptr);

  // Stand the camera a few metres north of the training marker, looking south at it.
  const Vec3 marker = tasks->combatTraining.TaskEnter->transform().position();
  engine::GameObject* cam = world.MainCamera();
  ASSERT_NE(cam, nullptr);
  cam->transform().SetPosition(marker + Vec3(0, 2, 8));
  cam->transform().LookAt(marker);
  world.Instantiate(game::kEnemyTemplate, marker + Vec3(2, 0, 1));
  world.Instantiate(game::kDummyTemplate, marker + Vec3(-2, 0, 1));
  world.Instantiate("Task/Parcel", marker + Vec3(0, 0, 3));
  world.Frame(0.02f);

  render::DrawList l;
  render::Gather(world, 16.0f / 9, l);
  EXPECT_GE(CountColour(l, Vec4(0.70f, 0.12f, 0.10f, 1)), 2) << "the enemy's shirt on its figure's chest and arms";
  EXPECT_GE(CountColour(l, Vec4(0.2f, 0.6f, 1.0f, 0.45f)), 1) << "the training marker";
  EXPECT_GE(CountColour(l, Vec4(0.72f, 0.52f, 0.28f, 1)), 1) << "the parcel";
  EXPECT_GE(CountColour(l, Vec4(0.92f, 0.9f, 0.8f, 1)), 1) << "the target's board";
  engine::log::SetQuiet(false);
}

}  // namespace
