#pragma once
// The mission table: the scene settings of the five mission records, kept in one JSON file
// (assets/missions.json) so they can be tuned without a build:
//   {"parcels":  {"StartTime": 30, "AddTime": 10, "AddMoney": 200, "MustCollectedBox": 3},
//    "point":    {"StartTime": 120, "AddMoney": 300},
//    "gang":     {"MustEnemy": 2, "TimeSearchEnemy": 120, "TimeDestroyTask": 120},
//    "training": {"HPDummy": 80},
//    "fight":    {"HPEnemy": 100}}
// Every field must be there as a number within its bounds. A field that is missing, of another
// type or out of bounds is reported (one line naming "section.field") and keeps the record's
// default; a text that is no JSON object keeps every default. The table never fails the game.
#include <string>
#include <string_view>
#include <vector>

namespace game {

class TasksPlayer;

struct MissionTable {
  struct Parcels {
    float StartTime = 30, AddTime = 10;
    int AddMoney = 0, MustCollectedBox = 3;
  } parcels;
  struct Point {
    float StartTime = 120;
    int AddMoney = 0;
  } point;
  struct Gang {
    int MustEnemy = 2;
    float TimeSearchEnemy = 120, TimeDestroyTask = 120;
  } gang;
  struct Training {
    int HPDummy = 80;
  } training;
  struct Fight {
    int HPEnemy = 100;
  } fight;
  std::vector<std::string> errors;  // empty when every field was read
};

MissionTable ParseMissionTable(std::string_view json);
// Reads the file; a missing or unreadable file is one error and the defaults.
MissionTable LoadMissionTable(const std::string& path);
std::string GameMissionTablePath();  // assets/missions.json of the checkout

// Copies the table into the controller's records.
void ApplyMissionTable(const MissionTable& table, TasksPlayer& tasks);

}  // namespace game
