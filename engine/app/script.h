#pragma once
// Automation scripts: a timed list of inputs and dumps that plays a game without a person.
//
//   {"seed": 7, "steps": [
//      {"at": 0,   "prefs": {"NamePlayer": "Red", "playerMoney": 500}},
//      {"at": 1.0, "press": "ButtonOffline"},
//      {"at": 2.0, "joystick": "MoveJoystick", "x": 0, "y": 1},
//      {"at": 4.0, "dump": "state.json"},
//      {"at": 5.0, "quit": true}]}
//
// An input step runs just before the first frame whose time reaches its "at" (game seconds), so
// that frame sees its input; an observing step (dump, screenshot, quit) runs just after that frame,
// so it sees the frame's result. Actions are looked up by name in a table that the engine modules
// and the game extend (ScriptRunner::RegisterAction); the format is documented in
// docs/automation.md.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class World;

struct ScriptStep {
  double at = 0;
  std::string action;              // the step's action key ("press", "dump", ...)
  std::shared_ptr<nlohmann::json> body;  // the whole step object
};

struct Script {
  uint64_t seed = 1;
  std::vector<ScriptStep> steps;  // sorted by "at", stable
};

// Parses a script; nullopt with a message in *error for malformed JSON, a step without "at" or
// without a known action key.
std::optional<Script> ParseScript(const std::string& text, const std::vector<std::string>& knownActions,
                                  std::string* error);

// What an action reads from its step. A member the step lacks, or one of another type, gives
// nothing (or the fallback): a script is outside input, and reading a missing member of a const
// JSON object with [] is undefined behaviour.
const nlohmann::json* StepField(const nlohmann::json& step, const char* key);
// A number as a float, held within the float range (a larger JSON number does not fit one).
std::optional<float> AsFloat(const nlohmann::json& value);
std::optional<float> StepFloat(const nlohmann::json& step, const char* key);
float StepFloatOr(const nlohmann::json& step, const char* key, float fallback);
std::optional<std::string> StepString(const nlohmann::json& step, const char* key);

class ScriptRunner {
 public:
  // Returns false when the step could not be carried out (it is logged and the script goes on).
  using Action = std::function<bool(World&, const nlohmann::json& step)>;
  enum class Phase { BeforeFrame, AfterFrame };

  void RegisterAction(const std::string& name, Action action, Phase phase = Phase::BeforeFrame);
  std::vector<std::string> ActionNames() const;
  bool Load(const std::string& path, std::string* error);
  bool LoadText(const std::string& text, std::string* error);
  const Script& script() const { return script_; }

  // Runs the steps of one phase due by time `upTo` (inclusive).
  void RunDue(World& world, double upTo, Phase phase);
  // Runs the "prefs" steps at time 0 (before the first scene is built).
  void RunStartupSteps(World& world);
  bool Finished() const;
  int failedSteps() const { return failed_; }

 private:
  void RunStep(World& world, const ScriptStep& step);
  struct Entry {
    Action fn;
    Phase phase;
  };
  std::map<std::string, Entry> actions_;
  Script script_;
  std::vector<bool> done_;
  int failed_ = 0;
};

}  // namespace engine
