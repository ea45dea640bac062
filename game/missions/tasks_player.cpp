// TasksPlayer: creation, the language hook, the selector with its countdown, the info and time
// lines, the pointer, the marker starts, ResetTask and the end routine shared by every mission.
#include "game/missions/tasks_player.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/character/player_controller.h"
#include "game/foundation/prefs_keys.h"
#include "game/missions/mission_rules.h"
#include "game/ui/localization.h"
#include "game/ui/ui_element.h"

namespace game {

// Goes from the main camera to its root object. Callers must handle null, which is returned when
// there is no main camera.
TasksPlayer* TasksPlayer::Of(engine::World& world) {
  engine::GameObject* cam = world.MainCamera();
  if (!cam) return nullptr;
  return cam->transform().root()->gameObject()->GetComponent<TasksPlayer>();
}

void TasksPlayer::Awake() {
  ShowPointer(false);
  // Loads the configured length, which replaces the field's default and makes the controller begin
  // in the countdown.
  TimeToStartTaskTemp = TimeToStartTask;
  myAudio = gameObject()->GetComponent<engine::AudioSource>();
}

void TasksPlayer::Start() { StartCoroutine(ChangeLeng()); }

// Until the wait is over the text members are still empty. The countdown rewrites the info line
// each frame, so the localised text appears there without a separate refresh.
engine::Routine TasksPlayer::ChangeLeng() {
  co_await engine::WaitForSeconds(kTextsDelay);
  const LocalizedTexts& L = LocalizedTexts::Of(world());
  textTaskAcross = L.textTaskAcross;
  textSec = L.textSec;
  textLevel = L.textLevel;
  textMissionComplete = L.textMissionComplete;
  textMissionFailed = L.textMissionFailed;
  textFindParcels = L.textFindParcels;
  textBox = L.textBox;
  textFindItem = L.textFindItem;
  textFindGang = L.textFindGang;
  textTaskGang = L.textTaskGang;
  textFailedFind = L.textFailedFind;
  textFailedNoDestoroy = L.textFailedNoDestoroy;
  textTime = L.textTime;
  textCombatTask = L.textCombatTask;
  textTarget = L.textTarget;
  textDestroyTarget = L.textDestroyTarget;
  textWinBattle = L.textWinBattle;
  textEndFight = L.textEndFight;
  textWin = L.textWin;
  textDefeat = L.textDefeat;
  textsCopied = true;
}

void TasksPlayer::Update() {
  Selector();
  // The HUD may not have its player controller yet when this component starts, so the lookup is
  // repeated each frame while PlayerObj is empty.
  if (!PlayerObj) {
    if (auto* hud = gameObject()->GetComponent<UI_element>()) {
      if (PlayerController* pc = hud->_PlayerController.Get()) PlayerObj = pc->gameObject();
    }
  }
}

// Chooses between two phases: while the countdown is above zero no mission routine runs, and
// afterwards IdTask selects the routine that gets this frame.
void TasksPlayer::Selector() {
  const float dt = world().time().deltaTime;
  if (TimeToStartTaskTemp > 0) {
    TimeToStartTaskTemp -= dt;
    SetInfo(textTaskAcross);
    SetTime(missions::SecondsText(TimeToStartTaskTemp, textSec));
    if (TimeToStartTaskTemp <= 0) {
      // Starting from the stored id forces at least one draw, and drawing repeats until the id
      // differs. After mission 1 the result is 0 or 2; after marker mission 3 or 4 the first draw
      // is accepted.
      int pick = IdTask;
      while (pick == IdTask) pick = world().random().Range(0, 2);
      IdTask = pick;
      if (myAudio && !sndStartMission.empty()) myAudio->PlayOneShot(engine::LoadAudioClip(world().resources(), sndStartMission));
      engine::log::Info("mission " + std::to_string(IdTask) + " picked");
    }
    // Also taken on the frame that picks, so the new mission does its setup on the next Update.
    return;
  }
  switch (IdTask) {
    case 0: TaskBoxFrame(); break;
    case 1: GetToPointFrame(); break;
    case 2: EliminateGangFrame(); break;
    case 3: CombatTrainingFrame(); break;
    case 4: BattleNoRulesFrame(); break;
    default: break;
  }
}

// Holding only loads TimeShowInfo; it does not block later calls. The mission routines that show a
// running counter must count the value down and wait for zero before they write the line again.
void TasksPlayer::SetInfo(const std::string& text, bool hold) {
  if (TextInfoTask) TextInfoTask->text = text;
  if (hold) TimeShowInfo = kShowInfo;
}

void TasksPlayer::SetTime(const std::string& text) {
  if (TextTimeTask) TextTimeTask->text = text;
}

std::string TasksPlayer::InfoLine() const { return TextInfoTask ? TextInfoTask->text : std::string(); }
std::string TasksPlayer::TimeLine() const { return TextTimeTask ? TextTimeTask->text : std::string(); }

std::string TasksPlayer::Caption(const std::string& text, int level) const {
  return text + " \n " + textLevel + " " + std::to_string(level);
}

void TasksPlayer::ShowPointer(bool shown) {
  if (Pointer) Pointer->SetActive(shown);
}

void TasksPlayer::PointAt(const engine::GameObject* target) {
  if (!Pointer || !target) return;
  engine::Transform& p = Pointer->transform();
  const engine::Vec3 to = target->transform().position();
  // At practically the same position there is no direction to look in, so the pointer keeps its
  // last rotation.
  if (engine::Distance(p.position(), to) > 1e-3f) p.LookAt(to);
}

// The countdown is tested first because a mission whose TaskStart is cleared would otherwise read
// as running while the player is still waiting.
const char* TasksPlayer::State() const {
  if (CountdownRunning()) return "countdown";
  return CurrentMissionRunning() ? "running" : "ended";
}

float TasksPlayer::CurrentTimeTask() const {
  switch (IdTask) {
    case 0: return taskBox.TimeTask;
    case 1: return getToPoint.TimeTask;
    case 2: return eliminateGang.TimeTask;
    case 3: return combatTraining.TimeTask;
    case 4: return battleNoRules.TimeTask;
    default: return 0;
  }
}

bool TasksPlayer::CurrentMissionRunning() const {
  switch (IdTask) {
    // Picked and not yet initialised counts as running; ended is started and finished.
    case 0: return !taskBox.TaskStart || !taskBox.TaskFinish;
    case 1: return !getToPoint.TaskStart || !getToPoint.TaskFinish;
    case 2: return !eliminateGang.TaskStart || !eliminateGang.TaskFinish;
    // Marker missions are set up completely when they are started, before their first frame, so
    // TaskFinish alone tells whether they run.
    case 3: return !combatTraining.TaskFinish;
    case 4: return !battleNoRules.TaskFinish;
    default: return false;
  }
}

// --- marker missions ---

void TasksPlayer::StartCombatTraining() {
  // The running mission is abandoned first, so abandoning never touches the record just reset.
  ResetTask();
  CombatTraining& t = combatTraining;
  t.TaskFinish = false;
  t.NumberDestroyedTarget = 0;
  t.TimeTask = 60;
  // Must come after ResetTask, which uses the old id to find the mission to clean up.
  IdTask = 3;
  // Ends a countdown that may be in progress; otherwise Selector would go on counting and then
  // replace this mission with a random one.
  TimeToStartTaskTemp = 0;
  t.TaskLevel = missions::ReadLevel(world(), KeyCombatTrainingLevel);
  SetInfo(Caption(textCombatTask, t.TaskLevel), true);
  // The level has to be read by now, because SpawnTarget derives the target's hit points from it.
  SpawnTarget();
  ShowPointer(false);
  if (t.TaskEnter) t.TaskEnter->SetActive(false);
}

void TasksPlayer::StartBattleNoRules() {
  ResetTask();
  BattleNoRules& b = battleNoRules;
  b.TaskFinish = false;
  b.TimeTask = 60;
  // As with the training, the id changes only after ResetTask has cleaned up under the old one,
  // and the countdown is cleared so that Selector reaches the fight's routine.
  IdTask = 4;
  TimeToStartTaskTemp = 0;
  b.TaskLevel = missions::ReadLevel(world(), KeyBattleNoRulesLevel);
  b.NumberDestroyedEnemy = 0;
  SetInfo(Caption(textWinBattle, b.TaskLevel), true);
  SpawnOpponent();
  ShowPointer(false);
  if (b.TaskEnter) b.TaskEnter->SetActive(false);
  if (b.Fence) b.Fence->SetActive(true);
}

// Cleans up whichever mission IdTask names, without paying a reward or saving a level. Clearing
// TaskStart is enough for an automatic mission, since its next first frame sets the record up
// again. A pending EndRoutine is not cancelled here; it checks for itself whether another mission
// took over.
void TasksPlayer::ResetTask() {
  switch (IdTask) {
    case 0:
      taskBox.TaskStart = false;
      if (taskBox.BoxTarget) world().Destroy(taskBox.BoxTarget.Get());
      taskBox.BoxTarget = nullptr;
      break;
    case 1:
      getToPoint.TaskStart = false;
      ShowMoneyBoxes(true);
      if (getToPoint.SpawnObj) world().Destroy(getToPoint.SpawnObj.Get());
      getToPoint.SpawnObj = nullptr;
      break;
    case 2:
      eliminateGang.TaskStart = false;
      eliminateGang.SearchBand = false;
      eliminateGang.PointTask = nullptr;
      break;
    case 3:
    case 4:
      AbandonMarkerMission(IdTask);
      break;
    default:
      break;
  }
}

// A marker mission left for the other one: without this its marker would stay hidden (and the
// fence raised) for the rest of the scene, since its end routine never runs.
void TasksPlayer::AbandonMarkerMission(int mission) {
  if (mission == 3) {
    CombatTraining& t = combatTraining;
    if (t.TaskFinish) return;  // ended: its own end routine restores it
    // Marks the mission as over without going through its end method, so nothing is paid. If the
    // same mission is being restarted, its start method clears the flag again and hides the marker
    // shown below.
    t.TaskFinish = true;
    if (t.InstObject) world().Destroy(t.InstObject.Get());
    t.InstObject = nullptr;
    if (t.TaskEnter) t.TaskEnter->SetActive(true);
  } else {
    BattleNoRules& b = battleNoRules;
    // An ended fight has already started its EndRoutine, which shows the marker after the wait.
    if (b.TaskFinish) return;
    b.TaskFinish = true;
    if (b.InstEnemy) world().Destroy(b.InstEnemy.Get());
    b.InstEnemy = nullptr;
    if (b.Fence) b.Fence->SetActive(false);
    if (b.TaskEnter) b.TaskEnter->SetActive(true);
  }
}

// --- end routine ---

void TasksPlayer::StartEndRoutine(int mission) { StartCoroutine(EndRoutine(mission)); }

// Cleanup goes by the mission passed in, not by IdTask, which may have changed during the wait.
// For example, if training ends and the player enters the fight marker two seconds later, this
// still shows the training marker, but then leaves the countdown alone because mission 4 is
// running.
engine::Routine TasksPlayer::EndRoutine(int mission) {
  co_await engine::WaitForSeconds(kEndWait);
  switch (mission) {
    case 0: taskBox.TaskStart = false; break;
    case 1:
      getToPoint.TaskStart = false;
      ShowMoneyBoxes(true);
      break;
    case 2:
      eliminateGang.TaskStart = false;
      eliminateGang.SearchBand = false;
      break;
    case 3:
      if (combatTraining.TaskEnter) combatTraining.TaskEnter->SetActive(true);
      break;
    case 4:
      if (battleNoRules.TaskEnter) battleNoRules.TaskEnter->SetActive(true);
      break;
    default: break;
  }
  // A mission that started during the wait (a marker entered) keeps running to its own end.
  if (IdTask != mission && CurrentMissionRunning()) co_return;
  // IdTask keeps the finished mission's number, which is what lets the next pick exclude it.
  TimeToStartTaskTemp = TimeToStartTask;
}

}  // namespace game
