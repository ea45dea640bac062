#pragma once
// TasksPlayer: the mission controller of the offline game, on the camera rig (the main camera's
// root) beside the HUD. It offers an endless run of short timed missions:
//   countdown 5 s -> a random automatic mission (0 parcels, 1 point, 2 gang; never the one just
//   stored) -> won or lost, reward paid and level saved at that moment -> 5 s wait -> countdown.
// Missions 3 (combat training) and 4 (fight without rules) start when the player walks into
// their marker (TaskEnter); that abandons a running automatic mission without result (ResetTask).
//
// Contract:
// - Every number of seconds shown is the remaining time rounded half to even, a space, textSec.
// - Automatic missions' clocks run at half speed below 10 s; the marker missions' at full speed.
// - A one-off message (caption, time bonus, result) holds the info line for 3 s (TimeShowInfo).
// - The texts are copied from the localisation 0.5 s after the controller starts, once.
// - Missions run only in the offline game: the network manager's switchMissionsOff hook
//   (SwitchMissionsOff, missions_switch.h) disables the controller and hides both markers.
// - Each register operation acts on its own mission's record whatever mission is current; the
//   guards are with each mission.
// - An end routine restarts the countdown only when no other mission took over during its 5 s
//   wait (a marker mission entered then runs to its own end), and always restores what belongs to
//   its own mission (started flag, money boxes, marker, fence). Abandoning a marker mission for
//   another one removes its target or opponent and shows its marker again.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "game/missions/enemy_level.h"
#include "game/missions/mission_records.h"

namespace engine {
class AudioSource;
class Text;
class World;
}  // namespace engine

namespace game {

class TasksPlayer : public engine::Component {
 public:
  static constexpr float kShowInfo = 3;      // seconds a one-off message holds the info line
  static constexpr float kEndWait = 5;       // seconds between a mission's end and the next countdown
  static constexpr float kTextsDelay = 0.5f; // the language hook's wait
  static constexpr float kGangFoundDistance = 30;
  static constexpr int kGangKillBonus = 10;

  TaskBox taskBox;
  GetToPoint getToPoint;
  EliminateGang eliminateGang;
  CombatTraining combatTraining;
  BattleNoRules battleNoRules;

  engine::Ref<engine::GameObject> PlayerObj;  // the local player's body, from the HUD
  int IdTask = 0;
  float TimeToStartTask = 5;
  float TimeToStartTaskTemp = 5;
  float TimeShowInfo = 0;
  engine::Ref<engine::GameObject> Pointer;
  engine::Ref<engine::Text> TextTimeTask;
  engine::Ref<engine::Text> TextInfoTask;
  std::string sndStartMission = "Sound/StartMission";
  engine::Ref<engine::AudioSource> myAudio;

  // Copies of the localised texts (filled by the language hook).
  std::string textTaskAcross, textSec, textLevel, textMissionComplete, textMissionFailed, textFindParcels, textBox,
      textFindItem, textFindGang, textTaskGang, textFailedFind, textFailedNoDestoroy, textTime, textCombatTask,
      textTarget, textDestroyTarget, textWinBattle, textEndFight, textWin, textDefeat;
  bool textsCopied = false;

  // --- entry points ---
  void RegisterBoxTaskBox();
  void RegisterGetToPoint();
  void StartTaskPlayerFire();
  void RegisterKillEnemy();
  void RegisterDestTarget();
  void RegisterDestEnemy();
  void StartCombatTraining();
  void StartBattleNoRules();
  void ResetTask();

  // Read by the dump and the tests.
  bool CountdownRunning() const { return TimeToStartTaskTemp > 0; }
  // "countdown", "running" or "ended".
  const char* State() const;
  float CurrentTimeTask() const;
  std::string InfoLine() const;
  std::string TimeLine() const;
  int parcelFallbacks = 0;  // parcels placed at the fallback point (no ground found)
  engine::Vec3 parcelFallbackPoint{90, 0, -110};  // where a parcel goes when no ray finds low ground

  void Awake() override;
  void Start() override;
  void Update() override;

  // The controller on the main camera's root, or null.
  static TasksPlayer* Of(engine::World& world);

 private:
  void Selector();
  void SetInfo(const std::string& text, bool hold = false);
  void SetTime(const std::string& text);
  std::string Caption(const std::string& text, int level) const;
  void PointAt(const engine::GameObject* target);
  void ShowPointer(bool shown);
  bool CurrentMissionRunning() const;
  engine::Routine ChangeLeng();
  engine::Routine EndRoutine(int mission);
  void StartEndRoutine(int mission);

  // Per-frame routines and their steps (tasks_*.cpp).
  void TaskBoxFrame();
  void SpawnParcel();
  void TaskBoxEnd();
  void GetToPointFrame();
  void GetToPointEnd();
  void ShowMoneyBoxes(bool shown);
  void EliminateGangFrame();
  void SpawnGang(LevelAI level);
  void GangFound();
  void EliminateGangEnd();
  void CombatTrainingFrame();
  void SpawnTarget();
  void CombatTrainingEnd();
  void BattleNoRulesFrame();
  void SpawnOpponent();
  void BattleNoRulesEnd();
  void AbandonMarkerMission(int mission);
};

}  // namespace game
