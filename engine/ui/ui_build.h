#pragma once
// Small builders for UI trees in code (the menu and HUD scenes, tests). Each creates the object
// under `parent` with a RectTransform (centre-anchored, 160 x 30 unless said otherwise; place it
// afterwards through its RectTransform) and the components a control needs:
//   CreateCanvas      Canvas at the reference resolution
//   CreatePanel       an empty, stretched container (no picture, so it blocks no pointer)
//   CreateText        Text (raycastTarget off: labels never steal a press)
//   CreateImage       Image
//   CreateButton      Image + Button, and a child Text "Text" with the label
//   CreateSlider      Image + Slider
//   CreateInputField  Image + InputField, children Text "Text" and "Placeholder"
//   CreateJoystick    Image + Joystick, and a child Image "Handle" (the knob)
//   CreateDropdown    Image + Dropdown, and a child Text "Label" (the caption)
//   CreateScrollRect  Image + RectMask + ScrollRect (the viewport), and a child "Content"
//                     anchored to the top, stretched in width
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"

namespace engine {

class Button;
class Canvas;
class Dropdown;
class Image;
class InputField;
class Joystick;
class RectTransform;
class ScrollRect;
class Slider;
class Text;

namespace ui {

RectTransform* Rect(GameObject* o);  // its RectTransform, added when missing

GameObject* CreateCanvas(World& w, std::string name, Vec2 referenceResolution = Vec2(1280, 720));
GameObject* CreatePanel(World& w, std::string name, GameObject* parent);
Text* CreateText(World& w, std::string name, GameObject* parent, std::string text, float fontSize = 14);
Image* CreateImage(World& w, std::string name, GameObject* parent);
Button* CreateButton(World& w, std::string name, GameObject* parent, std::string label = {});
Slider* CreateSlider(World& w, std::string name, GameObject* parent, float min = 0, float max = 1,
                     bool wholeNumbers = false);
InputField* CreateInputField(World& w, std::string name, GameObject* parent, std::string placeholder = {});
Joystick* CreateJoystick(World& w, std::string name, GameObject* parent, float radius = 0);
Dropdown* CreateDropdown(World& w, std::string name, GameObject* parent);
ScrollRect* CreateScrollRect(World& w, std::string name, GameObject* parent);

}  // namespace ui
}  // namespace engine
