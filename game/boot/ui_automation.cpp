/*
 * Lets a test script drive the game's UI and read back what it shows. Each action takes its
 * target's name and arguments from a JSON step, passes them to the World's UiAutomation and
 * returns whether that worked. The "ui" dump section goes the other way, collecting the state of
 * texts, sliders, filled images, drop-downs and buttons into one JSON object keyed by object name.
 */
#include <limits>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/app/ui_automation.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/boot/script_actions.h"

namespace game {

using nlohmann::json;

namespace {

// "Root/Parent/Name": an object's place in its scene, for names that are not unique.
std::string PathOf(const engine::GameObject* o) {
  // Built from the leaf upwards, each parent put in front: "Text" becomes "ButtonShop/Text", and
  // so on until a transform has no parent.
  std::string path = o->name();
  for (const engine::Transform* p = o->transform().parent(); p; p = p->parent()) {
    path = p->gameObject()->name() + "/" + path;
  }
  return path;
}

// The action's own key holds the target, as in {"press": "ButtonShop"}. `name` is written only on
// success.
bool NamedStep(const json& step, const char* key, std::string* name) {
  std::optional<std::string> v = engine::StepString(step, key);
  if (!v) return false;
  *name = std::move(*v);
  return true;
}

// Logged only when UiAutomation turns a well-formed step down. A step with a missing or wrong
// field returns false without this warning.
void Missing(const std::string& action, const std::string& name) {
  engine::log::Warning("script: " + action + ": no active UI object named \"" + name + "\" that takes it");
}

}  // namespace

void InstallUiAutomation(engine::App& app) {
  auto& script = app.script();
  // Covers the actions that need nothing but a name; `fn` selects the UiAutomation method.
  // `action` is kept as a bare pointer, so it has to be a string literal or something that lives
  // equally long.
  auto simple = [&script](const char* action, bool (engine::UiAutomation::*fn)(std::string_view)) {
    script.RegisterAction(action, [action, fn](engine::World& w, const json& s) {
      std::string name;
      if (!NamedStep(s, action, &name)) return false;
      bool ok = (engine::UiAutomation::Of(w).*fn)(name);
      if (!ok) Missing(action, name);
      return ok;
    });
  };
  simple("press", &engine::UiAutomation::Press);
  simple("hold", &engine::UiAutomation::Hold);
  simple("release", &engine::UiAutomation::Release);
  script.RegisterAction("type", [](engine::World& w, const json& s) {
    std::string name;
    std::optional<std::string> text = engine::StepString(s, "text");
    // The text is required, so a step without it fails instead of clearing the field.
    if (!NamedStep(s, "type", &name) || !text) return false;
    bool ok = engine::UiAutomation::Of(w).SetText(name, *text);
    if (!ok) Missing("type", name);
    return ok;
  });
  script.RegisterAction("joystick", [](engine::World& w, const json& s) {
    std::string name;
    if (!NamedStep(s, "joystick", &name)) return false;
    // A missing axis counts as 0, so a step with only "x": 1 pushes to (1, 0) and one with neither
    // gives (0, 0).
    engine::Vec2 d{engine::StepFloatOr(s, "x", 0), engine::StepFloatOr(s, "y", 0)};
    bool ok = engine::UiAutomation::Of(w).SetJoystick(name, d);
    if (!ok) Missing("joystick", name);
    return ok;
  });
  script.RegisterAction("slider", [](engine::World& w, const json& s) {
    std::string name;
    std::optional<float> value = engine::StepFloat(s, "value");
    // There is no default here, unlike the joystick's axes: a step without a value must not move
    // the slider.
    if (!NamedStep(s, "slider", &name) || !value) return false;
    bool ok = engine::UiAutomation::Of(w).SetSliderValue(name, *value);
    if (!ok) Missing("slider", name);
    return ok;
  });
  script.RegisterAction("select", [](engine::World& w, const json& s) {
    std::string name;
    const json* index = engine::StepField(s, "index");
    // Only a JSON integer passes; 2.0 and "2" are refused.
    if (!NamedStep(s, "select", &name) || !index || !index->is_number_integer()) return false;
    const int64_t i = index->get<int64_t>();
    // Checked while still 64 bits wide, since narrowing first could turn 4294967296 into 0 and
    // pick the first option.
    if (i < 0 || i > std::numeric_limits<int>::max()) return false;
    bool ok = engine::UiAutomation::Of(w).SelectOption(name, static_cast<int>(i));
    if (!ok) Missing("select", name);
    return ok;
  });

  // Every text element by object name (by its path when the name is not unique) (plain text, colour tags removed), every slider's value,
  // every filled image's fill amount (health bars, timer rings), every drop-down's options and
  // caption, and every button's label under the button's own name.
  app.dumper().AddSection("ui", [](engine::World& w) {
    json texts = json::object(), sliders = json::object(), fills = json::object(), dropdowns = json::object(),
         buttons = json::object();
    // A name that several texts share (every button's label is a child called "Text") is keyed by
    // each text's path from its root ("ButtonShop/Text"), so that every one can be read.
    std::vector<engine::Text*> all = w.FindObjectsOfType<engine::Text>();
    std::map<std::string, int> uses;
    // Uses are counted in a pass of their own, because the first of several equal names must
    // already get its path as key.
    for (engine::Text* t : all) ++uses[t->gameObject()->name()];
    for (engine::Text* t : all) {
      const std::string& name = t->gameObject()->name();
      // Two texts called "Text" become "ButtonShop/Text" and "ButtonMap/Text", while a single
      // "Title" keeps its short key.
      texts[uses[name] > 1 ? PathOf(t->gameObject()) : name] = t->plainText();
    }
    for (engine::Slider* s : w.FindObjectsOfType<engine::Slider>()) sliders[s->gameObject()->name()] = s->value();
    for (engine::Image* i : w.FindObjectsOfType<engine::Image>()) {
      // The fill amount is reported only for images of the Filled type.
      if (i->type == engine::Image::Type::Filled) fills[i->gameObject()->name()] = i->fillAmount();
    }
    for (engine::Dropdown* d : w.FindObjectsOfType<engine::Dropdown>()) {
      json options = json::array();
      for (const auto& o : d->options) options.push_back(o.text);
      // The caption reference may be empty; it is then written as null, which a script can tell
      // from an empty caption.
      engine::Text* caption = d->captionText.Get();
      dropdowns[d->gameObject()->name()] = {
          {"options", options}, {"value", d->value()}, {"caption", caption ? json(caption->plainText()) : json(nullptr)}};
    }
    for (engine::Button* b : w.FindObjectsOfType<engine::Button>()) {
      // The label sits on a child object, so it is searched for below the button. A button without
      // one is still listed, with null.
      engine::Text* label = b->gameObject()->GetComponentInChildren<engine::Text>(true);
      buttons[b->gameObject()->name()] = label ? json(label->plainText()) : json(nullptr);
    }
    return json{{"texts", texts}, {"sliders", sliders}, {"fills", fills}, {"dropdowns", dropdowns}, {"buttons", buttons}};
  });
}

}  // namespace game
