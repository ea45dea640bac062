/*
 * Turns a JSON script into a list of steps sorted by time and plays them against a World through a
 * table of named actions. Loading checks each step against the actions registered at that moment,
 * so RegisterAction must come before Load or LoadText. RunStartupSteps and RunDue walk the same
 * list and share done_, whose entries match script_.steps by index, so a step runs at most once
 * per load.
 */
#include "engine/app/script.h"

#include <algorithm>
#include <cfloat>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

using nlohmann::json;

// The first problem ends the parse; its message names the step by its zero-based place in the
// file, before sorting.
std::optional<Script> ParseScript(const std::string& text, const std::vector<std::string>& knownActions,
                                  std::string* error) {
  auto fail = [&](const std::string& m) -> std::optional<Script> {
    if (error) *error = m;
    return std::nullopt;
  };
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return fail("script is not valid JSON");
  if (!doc.is_object()) return fail("script must be a JSON object with \"steps\"");
  Script s;
  if (doc.contains("seed")) {
    if (!doc["seed"].is_number_integer()) return fail("\"seed\" must be a whole number");
    s.seed = doc["seed"].get<uint64_t>();
  }
  if (!doc.contains("steps") || !doc["steps"].is_array()) return fail("script needs a \"steps\" array");
  int index = 0;
  for (const json& st : doc["steps"]) {
    std::string where = "step " + std::to_string(index++);
    if (!st.is_object()) return fail(where + " is not an object");
    if (!st.contains("at") || !st["at"].is_number()) return fail(where + " needs a number \"at\"");
    ScriptStep step;
    step.at = st["at"].get<double>();
    if (step.at < 0) return fail(where + ": \"at\" must not be negative");
    // When a step holds several action keys, the order of knownActions decides. ActionNames gives
    // map order, so a step with both "press" and "dump" runs as "dump".
    for (const auto& name : knownActions) {
      if (st.contains(name)) {
        step.action = name;
        break;
      }
    }
    if (step.action.empty()) {
      std::string keys;
      for (auto it = st.begin(); it != st.end(); ++it) keys += (keys.empty() ? "" : ", ") + it.key();
      return fail(where + " has no known action (keys: " + keys + ")");
    }
    step.body = std::make_shared<json>(st);
    s.steps.push_back(std::move(step));
  }
  // RunDue and RunStartupSteps stop at the first step that is too late, so they rely on this
  // order. Steps with equal "at" keep their file order.
  std::stable_sort(s.steps.begin(), s.steps.end(), [](auto& a, auto& b) { return a.at < b.at; });
  return s;
}

void ScriptRunner::RegisterAction(const std::string& name, Action action, Phase phase) {
  actions_[name] = Entry{std::move(action), phase};
}

bool ScriptRunner::Finished() const {
  for (bool d : done_) {
    if (!d) return false;
  }
  return true;
}

std::vector<std::string> ScriptRunner::ActionNames() const {
  std::vector<std::string> out;
  for (auto& [k, v] : actions_) out.push_back(k);
  return out;
}

bool ScriptRunner::Load(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read script " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return LoadText(ss.str(), error);
}

// script_ and done_ are replaced together, and only after a successful parse, so a bad script
// leaves the previous one and its progress untouched.
bool ScriptRunner::LoadText(const std::string& text, std::string* error) {
  auto s = ParseScript(text, ActionNames(), error);
  if (!s) return false;
  script_ = std::move(*s);
  done_.assign(script_.steps.size(), false);
  return true;
}

const json* StepField(const json& step, const char* key) {
  if (!step.is_object()) return nullptr;
  auto it = step.find(key);
  return it == step.end() ? nullptr : &*it;
}

std::optional<float> AsFloat(const json& value) {
  if (!value.is_number()) return std::nullopt;
  // The clamp must come before the cast, since converting a double outside the float range is
  // undefined; 1e300 becomes FLT_MAX.
  return static_cast<float>(std::clamp(value.get<double>(), -double(FLT_MAX), double(FLT_MAX)));
}

std::optional<float> StepFloat(const json& step, const char* key) {
  const json* v = StepField(step, key);
  return v ? AsFloat(*v) : std::nullopt;
}

float StepFloatOr(const json& step, const char* key, float fallback) {
  if (!StepField(step, key)) return fallback;
  return StepFloat(step, key).value_or(fallback);
}

std::optional<std::string> StepString(const json& step, const char* key) {
  const json* v = StepField(step, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

void ScriptRunner::RunStep(World& world, const ScriptStep& step) {
  auto it = actions_.find(step.action);
  bool ok = false;
  // A JSON exception leaves ok false, so the step is counted as failed below and the script goes
  // on.
  try {
    ok = it != actions_.end() && it->second.fn(world, *step.body);
  } catch (const json::exception& e) {
    // A value of an unexpected type that an action read without asking first.
    log::Warning("script: step at " + std::to_string(step.at) + " (" + step.action + "): " + e.what());
  }
  if (!ok) {
    ++failed_;
    log::Warning("script: step at " + std::to_string(step.at) + " (" + step.action + ") could not be carried out");
  }
}

void ScriptRunner::RunStartupSteps(World& world) {
  for (size_t i = 0; i < script_.steps.size(); ++i) {
    const ScriptStep& s = script_.steps[i];
    if (s.at > 0) break;
    // Marking the step done here keeps RunDue from applying the same prefs again in the first
    // frame.
    if (s.action == "prefs" && !done_[i]) {
      done_[i] = true;
      RunStep(world, s);
    }
  }
}

void ScriptRunner::RunDue(World& world, double upTo, Phase phase) {
  for (size_t i = 0; i < script_.steps.size(); ++i) {
    const ScriptStep& s = script_.steps[i];
    // The tolerance absorbs rounding in summed frame times: at 0.9999999999 a step at 1.0 is
    // already due.
    if (s.at > upTo + 1e-9) break;
    if (done_[i]) continue;
    auto it = actions_.find(s.action);
    Phase p = it == actions_.end() ? Phase::BeforeFrame : it->second.phase;
    if (p != phase) continue;
    // Set before the run, so a step that fails is not tried again in the next frame.
    done_[i] = true;
    RunStep(world, s);
  }
}

}  // namespace engine
