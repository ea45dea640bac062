/*
 * Turns the live mission state into three JSON sections for the app's dumper. InstallMissionsDump
 * registers one function per section; each takes the world and reads the controller, the enemies
 * or the boxes afresh when called, so nothing is cached between dumps. The small helpers write an
 * object's position, or null where a reference is empty or its object is gone. The code only reads
 * mission state, apart from the JSON it builds.
 */
#include "game/missions/missions_dump.h"

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/missions/ai_enemy.h"
#include "game/missions/box_money.h"
#include "game/missions/dummy.h"
#include "game/missions/tasks_player.h"

namespace game {

namespace {

using nlohmann::json;

// Dereferences its argument without a test, so the caller must have checked the reference first,
// as Marker and Present do.
json Position(const engine::GameObject* o) {
  const engine::Vec3 p = o->transform().position();
  return json::array({p.x, p.y, p.z});
}

// A marker that exists but is hidden still reports its position, with active false; null means
// that the object itself is gone or was never set.
json Marker(const engine::Ref<engine::GameObject>& o) {
  if (!o) return nullptr;
  return {{"active", o->activeInHierarchy()}, {"position", Position(o.Get())}};
}

json Present(const engine::Ref<engine::GameObject>& o) { return o ? Position(o.Get()) : json(nullptr); }

// The whole section is null when the world has no mission controller. A disabled controller is
// still dumped in full, with enabled false.
json DumpMissions(engine::World& world) {
  TasksPlayer* t = TasksPlayer::Of(world);
  if (!t) return nullptr;
  const TaskBox& box = t->taskBox;
  const GetToPoint& point = t->getToPoint;
  const EliminateGang& gang = t->eliminateGang;
  const CombatTraining& training = t->combatTraining;
  const BattleNoRules& fight = t->battleNoRules;
  int members = 0;
  // References read null once their object is gone, so this counts the gang members still in the
  // world, not the length of the list: three spawned and one removed gives 2.
  for (const auto& e : gang.createEnemy) members += e ? 1 : 0;
  // The JSON library makes an object from a braced list only when every entry is a pair starting
  // with a string; one entry of another shape would turn that whole level into an array. The
  // levels block shows the saved keys raw, without ReadLevel's bounds, so a damaged value is
  // visible there and can differ from a record's TaskLevel, which holds the level in use.
  return {
      {"enabled", t->isActiveAndEnabled()},
      {"IdTask", t->IdTask},
      {"state", t->State()},
      {"countdown", t->TimeToStartTaskTemp},
      {"timeLeft", t->CurrentTimeTask()},
      {"TimeShowInfo", t->TimeShowInfo},
      {"TextTimeTask", t->TimeLine()},
      {"TextInfoTask", t->InfoLine()},
      {"textsCopied", t->textsCopied},
      {"pointer", t->Pointer && t->Pointer->activeInHierarchy()},
      {"parcelFallbacks", t->parcelFallbacks},
      {"parcels",
       {{"TaskStart", box.TaskStart}, {"TaskFinish", box.TaskFinish}, {"CollectedBox", box.CollectedBox},
        {"MustCollectedBox", box.MustCollectedBox}, {"TaskLevel", box.TaskLevel}, {"TimeTask", box.TimeTask},
        {"BoxTarget", Present(box.BoxTarget)}}},
      {"point",
       {{"TaskStart", point.TaskStart}, {"TaskFinish", point.TaskFinish}, {"TaskDone", point.TaskDone},
        {"TimeTask", point.TimeTask}, {"SpawnObj", Present(point.SpawnObj)}}},
      {"gang",
       {{"TaskStart", gang.TaskStart}, {"TaskFinish", gang.TaskFinish}, {"SearchBand", gang.SearchBand},
        {"KillEnemy", gang.KillEnemy}, {"MustEnemy", gang.MustEnemy}, {"TaskLevel", gang.TaskLevel},
        {"TimeTask", gang.TimeTask}, {"members", members}, {"PointTask", Present(gang.PointTask)}}},
      {"training",
       {{"TaskFinish", training.TaskFinish}, {"NumberDestroyedTarget", training.NumberDestroyedTarget},
        {"TaskLevel", training.TaskLevel}, {"TimeTask", training.TimeTask},
        {"InstObject", Present(training.InstObject)}}},
      {"fight",
       {{"TaskFinish", fight.TaskFinish}, {"NumberDestroyedEnemy", fight.NumberDestroyedEnemy},
        {"TaskLevel", fight.TaskLevel}, {"TimeTask", fight.TimeTask}, {"InstEnemy", Present(fight.InstEnemy)},
        {"fence", fight.Fence && fight.Fence->activeInHierarchy()}}},
      {"levels",
       {{KeyTaskLevelBox, PlayerPrefs::Of(world).GetInt(KeyTaskLevelBox)},
        {KeyTaskLevelEliminateGang, PlayerPrefs::Of(world).GetInt(KeyTaskLevelEliminateGang)},
        {KeyCombatTrainingLevel, PlayerPrefs::Of(world).GetInt(KeyCombatTrainingLevel)},
        {KeyBattleNoRulesLevel, PlayerPrefs::Of(world).GetInt(KeyBattleNoRulesLevel)}}},
      {"markers", {{"training", Marker(training.TaskEnter)}, {"fight", Marker(fight.TaskEnter)}}},
  };
}

json DumpEnemies(engine::World& world) {
  json out = json::array();
  for (AIEnemy* e : world.FindObjectsOfType<AIEnemy>()) {
    // Read once so that gun and stock in the same entry speak of the same weapon.
    const int gun = e->IdGun();
    out.push_back({{"entity", e->gameObject()->name()},
                   {"level", int(e->AILevel)},
                   {"health", e->AIHP},
                   {"state", e->Mode()},
                   {"position", Position(e->gameObject())},
                   {"gun", gun},
                   {"rounds", e->RoundsStoreTemp()},
                   {"stock", e->TotalRounds(gun)},
                   {"radius", e->RadiusDetection()},
                   {"aggression", e->aggression()},
                   {"fireAI", e->fireAI()},
                   {"knocked", e->StopMove()},
                   {"gang", e->eliminateGang},
                   {"fight", e->battleNoRules},
                   {"shots", e->shotsFired()},
                   {"punches", e->punchesThrown()},
                   {"reloads", e->reloads()}});
  }
  return out;
}

// Each box is described from two sources: collected comes from its saved key, while shown comes
// from the object and its component. Comparing them tells whether the save and the scene agree.
json DumpBoxes(engine::World& world) {
  json boxes = json::array();
  json collected = json::array();
  for (boxMoney* b : world.FindObjectsOfType<boxMoney>(true)) {
    // Skipped before anything is added, so the world list and the collected ids cover the same set
    // of boxes.
    if (!b->worldBox()) continue;
    // Only the exact value 1 counts as collected; any other number in the key reads as not
    // collected.
    const bool saved = PlayerPrefs::Of(world).GetInt(KeyBoxMoney(b->IdBox)) == 1;
    boxes.push_back({{"name", b->gameObject()->name()},
                     {"IdBox", b->IdBox},
                     {"AddMoney", b->AddMoney},
                     {"collected", saved},
                     {"shown", b->gameObject()->activeInHierarchy() && !b->collected()},
                     {"position", Position(b->gameObject())}});
    // The ids come from boxes found in the world, so a saved key whose box is absent from the
    // scene does not appear.
    if (saved) collected.push_back(b->IdBox);
  }
  json dummies = json::array();
  for (Dummy* d : world.FindObjectsOfType<Dummy>()) {
    dummies.push_back({{"name", d->gameObject()->name()}, {"DummyHP", d->DummyHP}, {"reported", d->reported()},
                       {"position", Position(d->gameObject())}});
  }
  return {{"world", boxes}, {"collected", collected}, {"dummies", dummies}};
}

}  // namespace

// Only hands over the functions; no world is needed yet.
void InstallMissionsDump(engine::App& app) {
  app.dumper().AddSection("missions", DumpMissions);
  app.dumper().AddSection("enemies", DumpEnemies);
  app.dumper().AddSection("boxes", DumpBoxes);
}

}  // namespace game
