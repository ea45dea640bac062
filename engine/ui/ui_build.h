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
//
// And the placing helpers every scene builder uses (menu, HUD, chat, shop, missions): one
// argument order, what the control shows first and where it stands after it.
//   Place(o, anchor, size, pos)   anchor and pivot at `anchor` (one of the k* anchors below, in
//                                 fractions of the parent, y down), `pos` from there
//   Label(w, name, parent, text, fontSize, anchor, size, pos)   a placed CreateText
//   Btn(w, name, parent, label, anchor, size, pos)              a placed CreateButton
//   Img(w, name, parent, anchor, size, pos, color)              a placed CreateImage
//   LabelOf(button)               the Text child "Text" of a button (nullptr without one)
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/ui/color.h"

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

// Anchors in fractions of the parent, y down.
inline constexpr Vec2 kTopLeft{0, 0}, kTop{0.5f, 0}, kTopRight{1, 0};
inline constexpr Vec2 kLeft{0, 0.5f}, kCenter{0.5f, 0.5f}, kRight{1, 0.5f};
inline constexpr Vec2 kBottomLeft{0, 1}, kBottom{0.5f, 1}, kBottomRight{1, 1};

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

void Place(GameObject* o, Vec2 anchor, Vec2 size, Vec2 pos);
Text* Label(World& w, std::string name, GameObject* parent, std::string text, float fontSize, Vec2 anchor,
            Vec2 size, Vec2 pos);
Button* Btn(World& w, std::string name, GameObject* parent, std::string label, Vec2 anchor, Vec2 size, Vec2 pos);
Image* Img(World& w, std::string name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos,
           Color color = kColorWhite);
Text* LabelOf(Button* button);

}  // namespace ui
}  // namespace engine
