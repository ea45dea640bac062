// The controls' own rules: joystick deflection, slider constraints, text field limits and focus,
// drop-down choice, image fill.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/joystick.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace engine;
using engine::test::UiTest;

// Deflection is the offset from the centre divided by 100 units: a finger 50 to the right reads
// 0.5. Screen y grows downwards but stick y grows upwards, so the sign flips.
TEST_F(UiTest, JoystickFollowsTheFingerClampsAndResetsOnRelease) {
  Joystick* stick = ui::CreateJoystick(world, "MoveJoystick", canvas, 100);
  At(stick->gameObject(), 100, 400, 200, 200);  // centre (200, 500)

  Touches({{7, {200, 500}, Touch::Phase::Began}});
  EXPECT_EQ(stick->direction(), Vec2(0));
  Touches({{7, {250, 500}, Touch::Phase::Moved}});
  EXPECT_NEAR(stick->direction().x, 0.5f, 1e-5);
  Touches({{7, {200, 300}, Touch::Phase::Moved}});  // 200 up: forward, clamped to length 1
  EXPECT_NEAR(stick->direction().y, 1, 1e-5);
  // Stick up becomes +z in the 3D direction, which is forward.
  EXPECT_NEAR(stick->inputDirection().z, 1, 1e-5);
  // The offset is 400 right and 400 down, about 566 long. Scaling it to length 1 keeps the angle
  // and gives roughly (0.707, -0.707); clamping each axis separately would give a length of 1.41.
  Touches({{7, {600, 900}, Touch::Phase::Moved}});  // far off down-right: still on the unit circle
  Vec2 d = stick->direction();
  EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), 1, 1e-5);
  EXPECT_GT(d.x, 0);
  EXPECT_LT(d.y, 0);
  Touches({{7, {600, 900}, Touch::Phase::Ended}});
  EXPECT_EQ(stick->direction(), Vec2(0));  // exactly zero the moment it is let go
}

TEST_F(UiTest, JoystickScriptDeflectionIsKeptAndShapedTheSameWay) {
  Joystick* stick = ui::CreateJoystick(world, "MoveJoystick", canvas, 100);
  stick->deadZone = 0.1f;
  EXPECT_TRUE(automation->SetJoystick("MoveJoystick", {0, 1}));
  // No finger touches the stick during these frames, so a per-frame reset would wipe the scripted
  // value.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(stick->inputDirection(), Vec3(0, 0, 1));
  // Length 5 is scaled down to 1, hence 3/5 and 4/5.
  stick->SetDeflection({3, 4});
  EXPECT_NEAR(stick->direction().x, 0.6f, 1e-5);
  EXPECT_NEAR(stick->direction().y, 0.8f, 1e-5);
  stick->SetDeflection({0.05f, 0});  // inside the dead zone
  EXPECT_EQ(stick->direction(), Vec2(0));
  // Comparisons with NaN are false, so a plain length clamp would let it through into movement
  // code. One bad component zeroes both axes.
  stick->SetDeflection({NAN, 1});
  EXPECT_EQ(stick->direction(), Vec2(0));
}

// Values are clamped to the range and rounded before they are compared with the current one, so
// listeners hear only real changes.
TEST_F(UiTest, SliderClampsRoundsAndNotifiesOnlyOnChange) {
  Slider* s = ui::CreateSlider(world, "SliderVolume", canvas, 0, 100, true);
  std::vector<float> heard;
  s->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
  // 2.5 goes to 2 and 3.5 to 4: ties round to the even number. NaN ends at 0.
  struct Case {
    float set, expect;
  } cases[] = {{37, 37}, {37.4f, 37}, {150, 100}, {-5, 0}, {2.5f, 2}, {3.5f, 4}, {NAN, 0}};
  for (const auto& c : cases) {
    s->SetValue(c.set);
    EXPECT_EQ(s->value(), c.expect) << c.set;
  }
  // Seven sets give six notifications, since 37.4 rounds to the 37 already held.
  EXPECT_EQ(heard, (std::vector<float>{37, 100, 0, 2, 4, 0}));
  s->SetValueWithoutNotify(50);
  EXPECT_EQ(heard.size(), 6u);

  // Without whole numbers the fraction survives; 12.75 is exact in binary, so plain equality
  // works.
  s->SetWholeNumbers(false);
  s->SetValue(12.75f);
  EXPECT_EQ(s->value(), 12.75f);
  s->SetRange(0, 10);  // shrinking the range pulls the value in, and says so
  EXPECT_EQ(s->value(), 10);
  EXPECT_EQ(heard.back(), 10);
}

TEST_F(UiTest, SliderFollowsThePointerAlongItsTrack) {
  Slider* s = ui::CreateSlider(world, "SliderDistRendering", canvas, 0, 500, true);
  At(s->gameObject(), 100, 100, 500, 20);
  // The press alone moves the value: 125 units along a 500 unit track with range 0 to 500 gives
  // 125.
  MouseDown({100 + 125, 110});
  EXPECT_EQ(s->value(), 125);
  // The pointer is past the end of the track, but the press still belongs to the slider, which
  // stops at its maximum.
  MouseMove({100 + 1000, 110});
  EXPECT_EQ(s->value(), 500);
  MouseUp({100 + 1000, 110});
  // Scripted values pass through the same rounding as the pointer's.
  EXPECT_TRUE(automation->SetSliderValue("SliderDistRendering", 300.4f));
  EXPECT_EQ(s->value(), 300);
}

TEST_F(UiTest, InputFieldLimitsCountLettersAndPlaceholderShowsWhenEmpty) {
  InputField* f = ui::CreateInputField(world, "InputNamePlayer", canvas, "Enter name");
  f->characterLimit = 5;
  Text* shown = f->textComponent.Get();
  Graphic* placeholder = f->placeholder.Get();
  EXPECT_TRUE(placeholder->enabled());

  // Each letter takes two bytes, so the limit of 5 keeps 10 of the 12 bytes. Counting bytes would
  // cut the third letter in half.
  f->SetText("\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\xd0\xbe\xd0\xb2");  // six Cyrillic letters
  EXPECT_EQ(Utf8Length(f->text()), 5u);
  EXPECT_EQ(f->text(), "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\xd0\xbe");
  EXPECT_EQ(shown->text, f->text());
  EXPECT_FALSE(placeholder->enabled());

  // Removes a whole letter, both its bytes, so the text stays valid UTF-8.
  f->Backspace();
  EXPECT_EQ(Utf8Length(f->text()), 4u);
  // The line break is dropped and the text after it is kept.
  f->SetText("a\nb");
  EXPECT_EQ(f->text(), "ab");
  f->SetText("");
  EXPECT_TRUE(placeholder->enabled());
  EXPECT_EQ(Utf8Prefix("\xd0", 1), "\xd0");  // a truncated sequence is one invalid byte, kept whole
}

TEST_F(UiTest, InputFieldEditEndsWithOnePressElsewhere) {
  InputField* f = ui::CreateInputField(world, "inputFieldChat", canvas);
  At(f->gameObject(), 0, 0, 300, 40);
  std::vector<std::string> ended;
  f->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });

  Click({10, 10});
  EXPECT_TRUE(f->isFocused());
  events->TypeText("Re");
  events->TypeText("dd");
  // The key travels through the input state instead of a direct f->Backspace() call, so a frame
  // has to run between Press and Release. "Redd" loses one letter.
  world.input().BeginFrame();
  world.input().Press("Backspace");
  Frame();
  world.input().Release("Backspace");
  EXPECT_EQ(f->text(), "Red");
  // One press on empty space both takes the focus away and reports the final text, exactly once.
  Click({600, 600});
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(ended, std::vector<std::string>{"Red"});
  events->TypeText("x");  // nothing focused: typing goes nowhere
  EXPECT_EQ(f->text(), "Red");

  // Setting text by script also counts as a finished edit, so listeners hear "Blue" without any
  // focus change.
  EXPECT_TRUE(automation->SetText("inputFieldChat", "Blue"));
  EXPECT_EQ(ended.back(), "Blue");
}

TEST_F(UiTest, DropdownOpensAndTheNextPressChooses) {
  Dropdown* d = ui::CreateDropdown(world, "DropdownLanguage", canvas);
  At(d->gameObject(), 100, 100, 200, 30);
  d->AddOptions({"English", "Русский"});
  std::vector<int> heard;
  d->onValueChanged.AddListener([&](int v) { heard.push_back(v); });
  EXPECT_EQ(d->captionText->text, "English");

  // This button is a later sibling than the dropdown, so by sibling order alone it would lie on
  // top. The open list has to win over it anyway.
  Button* under = ui::CreateButton(world, "Under", canvas);
  At(under->gameObject(), 100, 130, 200, 30);  // right where option 0 opens
  int underClicks = 0;
  under->onClick.AddListener([&] { ++underClicks; });

  Click({150, 110});
  EXPECT_TRUE(d->expanded());
  // Asking the dropdown for the option's rectangle keeps the test free of the row height.
  Rect second = d->OptionScreenRect(1);
  Click(second.center());
  EXPECT_FALSE(d->expanded());
  EXPECT_EQ(d->value(), 1);
  EXPECT_EQ(d->captionText->text, "Русский");
  EXPECT_EQ(heard, std::vector<int>{1});

  Click({150, 110});
  // The dropdown ends at y 130 and the button spans 130 to 160, so y 145 is inside both the option
  // and the button.
  Click({150, 145});  // on option 0, above the button beneath
  EXPECT_EQ(d->value(), 0);
  EXPECT_EQ(underClicks, 0);
  // SetValue clamps an index past the end to the last option, here 1, whereas the automation call
  // below refuses such an index and returns false.
  d->SetValue(9);
  EXPECT_EQ(d->value(), 1);
  EXPECT_TRUE(automation->SelectOption("DropdownLanguage", 0));
  EXPECT_FALSE(automation->SelectOption("DropdownLanguage", 5));
}

TEST_F(UiTest, ImageFillIsClampedAndNativeSizeComesFromTheSprite) {
  Image* ring = ui::CreateImage(world, "TimeFreeMoney", canvas);
  ring->type = Image::Type::Filled;
  // 1 - 170/180 leaves 10/180, about 0.056; the tolerance covers float rounding.
  ring->SetFillAmount(1 - 170.0f / 180);
  EXPECT_NEAR(ring->fillAmount(), 10.0f / 180, 1e-6);
  ring->SetFillAmount(2);
  EXPECT_EQ(ring->fillAmount(), 1);
  ring->SetFillAmount(-1);
  EXPECT_EQ(ring->fillAmount(), 0);
  // The fill is already 0, so this shows that NaN is not stored: a stored NaN would compare
  // unequal to everything.
  ring->SetFillAmount(NAN);
  EXPECT_EQ(ring->fillAmount(), 0);

  // The sprite must be registered before the lookup, whose result is dereferenced straight away.
  RegisterSprite(world.resources(), "Sprites/IconPistol", Sprite{"IconPistol", {96, 48}});
  ring->sprite = *FindSprite(world.resources(), "Sprites/IconPistol");
  ring->SetNativeSize();
  EXPECT_EQ(ui::Rect(ring->gameObject())->size(), Vec2(96, 48));
}

TEST_F(UiTest, ScrollBarShowsThePositionAndMovesTheContent) {
  ScrollRect* area = ui::CreateScrollRect(world, "ScrollChat", canvas);
  At(area->gameObject(), 0, 0, 300, 200);
  RectTransform* content = area->content.Get();
  // 800 units of content in a 200 unit view leave 600 to scroll, and the bar's handle covers
  // 200/800 = 0.25 of its track.
  content->sizeDelta = {0, 800};
  Scrollbar* bar = ui::CreateImage(world, "Scrollbar", canvas)->gameObject()->AddComponent<Scrollbar>();
  At(bar->gameObject(), 300, 0, 20, 200);
  area->verticalScrollbar = bar;
  // The frame brings the bar in line with the area after the sizes and the link were set.
  Frame();
  EXPECT_FLOAT_EQ(area->verticalNormalizedPosition(), 1);  // top shown
  EXPECT_FLOAT_EQ(bar->value(), 1);
  EXPECT_FLOAT_EQ(bar->size(), 0.25f);

  area->SetVerticalNormalizedPosition(0);  // bottom shown: content moved up by 600
  EXPECT_NEAR(ui::Rect(content->gameObject())->canvasRect().y, -600, 1e-3);
  EXPECT_FLOAT_EQ(bar->value(), 0);

  // Control also runs from bar to content: half of the 600 units puts the content at -300 after
  // the next frame.
  bar->SetValue(0.5f);  // the player drags the bar
  Frame();
  EXPECT_NEAR(ui::Rect(content->gameObject())->canvasRect().y, -300, 1e-3);
  EXPECT_FLOAT_EQ(area->verticalNormalizedPosition(), 0.5f);

  // 100 units fit into 200, so nothing is left to scroll and the earlier offset of -300 must not
  // remain.
  content->sizeDelta = {0, 100};  // fewer lines than fit: back to the top, bar full
  Frame();
  EXPECT_NEAR(ui::Rect(content->gameObject())->canvasRect().y, 0, 1e-3);
  EXPECT_FLOAT_EQ(bar->size(), 1);
}
