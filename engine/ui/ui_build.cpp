/*
 * Assembles UI objects in code: each builder creates an object, adds its components and links the
 * references between them. Apart from the canvas, they all start from Make, which supplies the
 * RectTransform that Rect later finds. Label, Btn and Img run the matching Create function first
 * and then Place, which overrides the default size.
 */
#include "engine/ui/ui_build.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine::ui {

namespace {
// The size goes into sizeDelta, which later calls such as Stretch or Place are free to replace.
GameObject* Make(World& w, std::string name, GameObject* parent, Vec2 size = Vec2(160, 30)) {
  GameObject* o = w.CreateObject(std::move(name), parent);
  RectTransform* rt = o->AddComponent<RectTransform>();
  rt->sizeDelta = size;
  return o;
}
}  // namespace

// An existing RectTransform is reused, so this can be called repeatedly on one object without
// adding a second.
RectTransform* Rect(GameObject* o) {
  if (auto* rt = o->GetComponent<RectTransform>()) return rt;
  return o->AddComponent<RectTransform>();
}

GameObject* CreateCanvas(World& w, std::string name, Vec2 referenceResolution) {
  // The canvas does not use Make: it has no parent, and its rectangle is stretched instead of
  // getting a fixed size.
  GameObject* o = w.CreateObject(std::move(name));
  o->AddComponent<Canvas>()->referenceResolution = referenceResolution;
  o->AddComponent<RectTransform>()->Stretch();
  return o;
}

GameObject* CreatePanel(World& w, std::string name, GameObject* parent) {
  GameObject* o = Make(w, std::move(name), parent);
  Rect(o)->Stretch();
  return o;
}

Text* CreateText(World& w, std::string name, GameObject* parent, std::string text, float fontSize) {
  GameObject* o = Make(w, std::move(name), parent);
  Text* t = o->AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->raycastTarget = false;
  return t;
}

Image* CreateImage(World& w, std::string name, GameObject* parent) {
  return Make(w, std::move(name), parent)->AddComponent<Image>();
}

Button* CreateButton(World& w, std::string name, GameObject* parent, std::string label) {
  GameObject* o = Make(w, std::move(name), parent);
  Image* img = o->AddComponent<Image>();
  Button* b = o->AddComponent<Button>();
  b->targetGraphic = img;
  // LabelOf finds this child by the name "Text", so the two must change together.
  Text* t = CreateText(w, "Text", o, std::move(label));
  t->alignment = Text::Align::MiddleCenter;
  t->color = kColorBlack;
  // The label fills the button, so the centred alignment centres it on the button whatever size
  // the button gets later.
  Rect(t->gameObject())->Stretch();
  return b;
}

Slider* CreateSlider(World& w, std::string name, GameObject* parent, float min, float max, bool wholeNumbers) {
  GameObject* o = Make(w, std::move(name), parent);
  // A Slider is not a Graphic and Raycast returns only Graphics, so this Image gives the pointer
  // something to hit.
  Image* img = o->AddComponent<Image>();
  Slider* s = o->AddComponent<Slider>();
  s->targetGraphic = img;
  // The range must be set before the value, or a min of 5 would be clamped to the initial maximum
  // of 1. SetRange alone is not enough: with -5..5 the initial 0 is already in range and stays,
  // and the last call moves it to -5.
  s->SetRange(min, max);
  s->SetWholeNumbers(wholeNumbers);
  s->SetValueWithoutNotify(min);
  return s;
}

InputField* CreateInputField(World& w, std::string name, GameObject* parent, std::string placeholder) {
  GameObject* o = Make(w, std::move(name), parent);
  Image* img = o->AddComponent<Image>();
  InputField* f = o->AddComponent<InputField>();
  f->targetGraphic = img;
  Text* t = CreateText(w, "Text", o, "");
  t->color = kColorBlack;
  Rect(t->gameObject())->Stretch(4);
  Text* p = CreateText(w, "Placeholder", o, std::move(placeholder));
  p->color = kColorGray;
  p->fontStyle = Text::Style::Italic;
  // The same stretch as the text above, so the placeholder covers the same area as the typed text.
  Rect(p->gameObject())->Stretch(4);
  f->textComponent = t;
  f->placeholder = p;
  f->SetTextWithoutNotify("");
  return f;
}

Joystick* CreateJoystick(World& w, std::string name, GameObject* parent, float radius) {
  GameObject* o = Make(w, std::move(name), parent, Vec2(200, 200));
  o->AddComponent<Image>()->color = Color(1, 1, 1, 0.3f);
  Joystick* j = o->AddComponent<Joystick>();
  j->radius = radius;
  Image* knob = CreateImage(w, "Handle", o);
  // The knob is drawn over its parent and would be hit first; with this off, Raycast passes on to
  // the Image of the object that holds the Joystick.
  knob->raycastTarget = false;
  Rect(knob->gameObject())->sizeDelta = Vec2(80, 80);
  return j;
}

Dropdown* CreateDropdown(World& w, std::string name, GameObject* parent) {
  GameObject* o = Make(w, std::move(name), parent);
  Image* img = o->AddComponent<Image>();
  Dropdown* d = o->AddComponent<Dropdown>();
  d->targetGraphic = img;
  Text* label = CreateText(w, "Label", o, "");
  label->color = kColorBlack;
  label->alignment = Text::Align::MiddleLeft;
  Rect(label->gameObject())->Stretch(4);
  d->captionText = label;
  return d;
}

ScrollRect* CreateScrollRect(World& w, std::string name, GameObject* parent) {
  GameObject* o = Make(w, std::move(name), parent, Vec2(300, 200));
  o->AddComponent<Image>()->color = Color(0, 0, 0, 0.2f);
  o->AddComponent<RectMask>();
  // `viewport` stays unset, so this object, which carries the RectMask, is the viewport.
  ScrollRect* s = o->AddComponent<ScrollRect>();
  GameObject* content = Make(w, "Content", o, Vec2(0, 0));
  RectTransform* rt = Rect(content);
  // y is 0 at the top, so these anchors span the parent's full width along its top edge. The pivot
  // on that edge makes the content grow downward when its height increases.
  rt->anchorMin = Vec2(0, 0);
  rt->anchorMax = Vec2(1, 0);
  rt->pivot = Vec2(0.5f, 0);
  // The zero width adds nothing to the stretched width, but the zero height is the real height:
  // the content must be given one before there is anything to scroll.
  rt->sizeDelta = Vec2(0, 0);
  s->content = rt;
  return s;
}

// --- placing ---

void Place(GameObject* o, Vec2 anchor, Vec2 size, Vec2 pos) { Rect(o)->Place(anchor, size, pos, anchor); }

// The anchor is also the pivot: with kBottomRight and pos (-10, -10), the text's bottom right
// corner lies 10 units left of and above the parent's.
Text* Label(World& w, std::string name, GameObject* parent, std::string text, float fontSize, Vec2 anchor,
            Vec2 size, Vec2 pos) {
  Text* t = CreateText(w, std::move(name), parent, std::move(text), fontSize);
  Place(t->gameObject(), anchor, size, pos);
  return t;
}

// Only the button is placed; its label is stretched and follows the size given here.
Button* Btn(World& w, std::string name, GameObject* parent, std::string label, Vec2 anchor, Vec2 size, Vec2 pos) {
  Button* b = CreateButton(w, std::move(name), parent, std::move(label));
  Place(b->gameObject(), anchor, size, pos);
  return b;
}

Image* Img(World& w, std::string name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos, Color color) {
  Image* i = CreateImage(w, std::move(name), parent);
  Place(i->gameObject(), anchor, size, pos);
  i->color = color;
  return i;
}

// Gives nullptr for a null button, for one without a child "Text", and for a child that has no
// Text component.
Text* LabelOf(Button* button) {
  if (!button) return nullptr;
  Transform* t = button->gameObject()->transform().Find("Text");
  return t ? t->gameObject()->GetComponent<Text>() : nullptr;
}

}  // namespace engine::ui
