/*
 * Paints a frame's 2D layer into an ImGui draw list: floating plates from the 3D scene, then the
 * world's UI graphics in the order the engine lists them, then the option lists of open
 * drop-downs. Each graphic is first reduced to a screen rectangle and a scale, by its own layout
 * or by projecting a world-space canvas, and the painting helpers work in pixels from those two.
 * An image tries its picture file, then a drawn control face, then a plain shape; sliders, knobs,
 * arrows and carets go on top. ImGui paints in call order, so the sequence of calls decides what
 * covers what.
 */
#include "render/ui_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_query.h"
#include "render/sprite_textures.h"

namespace render {

using namespace engine;

namespace {

// The alpha argument multiplies the colour's own, so a dimmed parent fades its contents without
// changing their hue. A colour alpha of 0.8 with alpha 0.5 gives 0.4.
ImU32 Col(const Color& c, float alpha = 1) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, Clamp01(c.a * alpha)));
}
ImU32 Col(const Vec4& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, Clamp01(c.a))); }

bool RoundSprite(const Image& img) {
  std::string n = img.sprite.name;
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
  for (const char* w : {"circle", "round", "knob", "ring", "disc", "joystick"}) {
    if (n.find(w) != std::string::npos) return true;
  }
  // A joystick's own image and those of its direct children count as round whatever their sprites
  // are called.
  const GameObject* o = img.gameObject();
  if (o->GetComponent<Joystick>()) return true;
  Transform* parent = o->transform().parent();
  return parent && parent->gameObject()->GetComponent<Joystick>();
}

// A joystick's "Handle" child is its knob: drawn moved by the stick's deflection.
const Joystick* KnobOf(const GameObject* o) {
  if (o->name() != "Handle") return nullptr;
  Transform* parent = o->transform().parent();
  return parent ? parent->gameObject()->GetComponent<Joystick>() : nullptr;
}

// Where a rectangle of a world-space canvas lands on screen: its corners projected, boxed.
struct WorldCanvasMap {
  Mat4 viewProj;
  float width, height;
  // Returns the upright box around the four projected corners, so a canvas seen at an angle gets a
  // box larger than its true outline. pixelsPerUnit may be null; when given, it receives the scale
  // that text and borders should use.
  std::optional<Rect> Map(const Canvas& canvas, const Rect& r, float* pixelsPerUnit) const {
    Vec2 ref = canvas.referenceResolution;
    float k = canvas.worldUnitsPerReferenceUnit;
    const Transform& t = canvas.transform();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < 4; ++i) {
      // Bit 0 of i picks the right edge and bit 1 the bottom edge, so the four values visit every
      // corner once.
      float ux = (i & 1) ? r.x + r.width : r.x, uy = (i & 2) ? r.y + r.height : r.y;
      // Canvas rectangles start at the top left with y down, while local space is centred with y
      // up. With an 800 x 600 reference and k = 0.01, the canvas point (0, 0) becomes (-4, 3).
      Vec3 local((ux - ref.x * 0.5f) * k, (ref.y * 0.5f - uy) * k, 0);
      Vec4 c = viewProj * Vec4(t.TransformPoint(local), 1);
      // A corner at or behind the camera has no usable projection: dividing by a tiny or negative
      // w would fling it across the screen. One such corner drops the whole rectangle.
      if (c.w <= 0.05f) return std::nullopt;
      // After the divide, x and y run from -1 to 1. They are mapped to 0..width and 0..height,
      // with y flipped because screen y grows downwards.
      float sx = (c.x / c.w * 0.5f + 0.5f) * width, sy = (0.5f - c.y / c.w * 0.5f) * height;
      x0 = std::min(x0, sx); x1 = std::max(x1, sx); y0 = std::min(y0, sy); y1 = std::max(y1, sy);
    }
    // A rectangle 50 units high that covers 100 pixels gives 2. Zero height gives 0 instead of a
    // division by zero.
    if (pixelsPerUnit) *pixelsPerUnit = r.height > 0 ? (y1 - y0) / r.height : 0;
    return Rect{x0, y0, x1 - x0, y1 - y0};
  }
};

// One word together with the spaces after it, in a single font, size and colour. x is measured
// from the start of its line, so alignment can shift the line as a whole later.
struct Piece {
  std::string text;
  ImU32 color;
  ImFont* font;
  float size;
  float x, width;
};
struct Line {
  std::vector<Piece> pieces;
  float width = 0, height = 0;
  float trailing = 0;  // width of the spaces that end the line: not counted when aligning
};

// Light text gets a dark outline and a drop shadow, so it reads over the bright parts of the 3D
// scene; dark text (labels on light buttons) stands on its own.
void PaintTextEdge(const Piece& p, ImVec2 at, ImDrawList* dl) {
  ImVec4 c = ImGui::ColorConvertU32ToFloat4(p.color);
  // Weighted brightness decides: a grey of 0.4 is below 0.45 and gets no edge, white gets one.
  // Fully transparent text is skipped too.
  if (0.3f * c.x + 0.59f * c.y + 0.11f * c.z < 0.45f || c.w <= 0) return;
  // The offset grows with the text but is at least one pixel: size 20 gives 1, size 44 gives 2.
  float d = std::max(1.0f, std::round(p.size / 22));
  ImU32 edge = ImGui::ColorConvertFloat4ToU32(ImVec4(0.04f, 0.05f, 0.07f, 0.6f * c.w));
  ImU32 shadow = ImGui::ColorConvertFloat4ToU32(ImVec4(0, 0, 0, 0.35f * c.w));
  // The shadow goes down first, then four outline copies shifted by d. The caller draws the text
  // itself afterwards, which must stay last or the copies would cover it.
  dl->AddText(p.font, p.size, ImVec2(at.x + d, at.y + 2 * d), shadow, p.text.c_str());
  for (ImVec2 o : {ImVec2(-d, 0), ImVec2(d, 0), ImVec2(0, -d), ImVec2(0, d)}) {
    dl->AddText(p.font, p.size, ImVec2(at.x + o.x, at.y + o.y), edge, p.text.c_str());
  }
}

// Works in three passes: split the runs into words and lay them out in lines, settle each line's
// height and the total, then place the lines by the alignment. The total must be known before the
// first line can be placed when the text is centred or bottom-aligned.
void PaintText(const Text& t, const Rect& r, float scale, const UiFonts& fonts, ImDrawList* dl, float alpha) {
  Color base = t.drawColor();
  // The label of a control that cannot be used is dimmed with it.
  if (Transform* parent = t.transform().parent()) {
    if (auto* sel = parent->gameObject()->GetComponent<Selectable>(); sel && !sel->IsInteractable()) alpha *= 0.5f;
  }
  bool boldAll = t.fontStyle == Text::Style::Bold || t.fontStyle == Text::Style::BoldItalic;
  float baseSize = std::max(1.0f, t.fontSize * scale);
  // Starts with one line so that lines.back() is valid from the first word on, even when the text
  // has no runs.
  std::vector<Line> lines(1);
  // Without wrapping the limit is so large that only newline characters break a line.
  float maxWidth = t.wrap ? std::max(1.0f, r.width) : 1e9f;
  for (const TextRun& run : t.runs()) {
    // Bold needs a bold font to be loaded; otherwise the regular one is used and the text still
    // appears.
    ImFont* font = (run.bold || boldAll) && fonts.bold ? fonts.bold : fonts.regular;
    float size = run.size ? std::max(1.0f, *run.size * scale) : baseSize;
    // A run with its own colour still takes the text's alpha, so fading the whole text fades
    // coloured runs as well.
    ImU32 color = Col(run.color ? run.color->WithAlpha(run.color->a * base.a) : base, alpha);
    size_t i = 0;
    const std::string& s = run.text;
    while (i < s.size()) {
      if (s[i] == '\n') {
        lines.emplace_back();
        ++i;
        continue;
      }
      // A word with the spaces that follow it.
      size_t j = i;
      while (j < s.size() && s[j] != ' ' && s[j] != '\n') ++j;
      while (j < s.size() && s[j] == ' ') ++j;
      std::string word = s.substr(i, j - i);
      float w = font->CalcTextSizeA(size, 1e9f, 0, word.c_str()).x;
      Line* line = &lines.back();
      // The width > 0 test lets a word too wide for the rectangle stay on an empty line; without
      // it a blank line would come before the word.
      if (line->width > 0 && line->width + w > maxWidth) {
        // Trailing spaces do not count against the width.
        lines.emplace_back();
        line = &lines.back();
      }
      // The piece takes the line's width so far as its x, so this must happen before the width
      // grows.
      line->pieces.push_back({word, color, font, size, line->width, w});
      line->width += w;
      // For "ab" plus two spaces the last other character is at index 1, so 4 - 2 = 2 spaces. In a
      // word of spaces alone, npos + 1 wraps to 0 and the whole word counts.
      size_t spaces = word.size() - std::min(word.size(), word.find_last_not_of(' ') + 1);
      line->trailing = spaces ? font->CalcTextSizeA(size, 1e9f, 0, word.c_str() + word.size() - spaces).x : 0;
      line->height = std::max(line->height, size);
      i = j;
    }
  }
  float total = 0;
  for (Line& l : lines) {
    // A line without pieces, as between two newlines, still takes up the text's base size.
    if (l.height == 0) l.height = baseSize;
    l.height *= t.lineSpacing;
    total += l.height;
  }
  // The alignment value is read as a cell in a 3 x 3 grid, row by row from the top left. Value 5
  // gives column 2 and row 1: right-aligned, vertically centred. Reordering the enum would break
  // this.
  int align = int(t.alignment);
  int col = align % 3, row = align / 3;
  float y = r.y + (row == 0 ? 0 : row == 1 ? (r.height - total) * 0.5f : r.height - total);
  for (const Line& l : lines) {
    float lw = l.width - l.trailing;
    float x = r.x + (col == 0 ? 0 : col == 1 ? (r.width - lw) * 0.5f : r.width - lw);
    for (const Piece& p : l.pieces) {
      // Pieces of different sizes share the line's bottom edge, not its top. Rounding to whole
      // pixels keeps the glyphs sharp.
      ImVec2 at(std::round(x + p.x), std::round(y + (l.height - p.size)));
      PaintTextEdge(p, at, dl);
      dl->AddText(p.font, p.size, at, p.color, p.text.c_str());
    }
    y += l.height;
  }
}

void PaintFill(const Image& img, const Rect& r, ImU32 color, bool round, ImDrawList* dl) {
  float f = img.fillAmount();
  if (f <= 0) return;
  ImVec2 a(r.x, r.y), b(r.x + r.width, r.y + r.height);
  switch (img.fillMethod) {
    case Image::FillMethod::Horizontal:
      // Origin 1 fills from the right, any other from the left. For x = 100, width 200 and a fill
      // of 0.25, the bar covers 250..300 or 100..150.
      if (img.fillOrigin == 1) a.x = b.x - r.width * f; else b.x = a.x + r.width * f;
      dl->AddRectFilled(a, b, color, 0);
      return;
    case Image::FillMethod::Vertical:
      // Origin 1 fills downwards from the top; any other value rises from the bottom.
      if (img.fillOrigin == 1) b.y = a.y + r.height * f; else a.y = b.y - r.height * f;
      dl->AddRectFilled(a, b, color, 0);
      return;
    default: break;
  }
  float sweep = img.fillMethod == Image::FillMethod::Radial90    ? kPi * 0.5f
                : img.fillMethod == Image::FillMethod::Radial180 ? kPi
                                                                 : 2 * kPi;
  // Screen angles (y down): 0 right, pi/2 bottom. Origins: 0 bottom, 1 right, 2 top, 3 left.
  const float origins[4] = {kPi * 0.5f, 0, -kPi * 0.5f, kPi};
  // The clamp keeps an out-of-range origin from reading past the four entries.
  float start = origins[std::clamp(img.fillOrigin, 0, 3)];
  // With y down, growing angles turn clockwise on screen. Origin 2, clockwise, half of a full turn
  // runs from -pi/2 to pi/2: top, through the right, to the bottom.
  float end = start + (img.fillClockwise ? 1 : -1) * sweep * f;
  ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
  // A square-cornered shape uses half the longer side times 1.5, or 0.75 of that side. The
  // farthest corner is at most about 0.71 of it from the centre, so the arc covers the rectangle
  // and the clip trims the rest.
  float radius = (round ? std::min(r.width, r.height) : std::max(r.width, r.height)) * 0.5f;
  if (!round) dl->PushClipRect(a, b, true);
  dl->PathLineTo(c);
  dl->PathArcTo(c, radius * (round ? 1.0f : 1.5f), start, end, 48);
  dl->PathFillConvex(color);
  if (!round) dl->PopClipRect();
}

// A radially filled picture: the whole of it faint, the filled sweep in full, as a fan of
// triangles from the centre whose texture coordinates follow their positions (the corners outside
// the rectangle are cut by the clip).
void PaintRadialPicture(const Image& img, ImTextureID tex, ImVec2 a, ImVec2 b, ImU32 color, ImDrawList* dl) {
  ImVec4 c = ImGui::ColorConvertU32ToFloat4(color);
  dl->AddImage(tex, a, b, ImVec2(0, 0), ImVec2(1, 1), ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w * 0.3f)));
  float f = img.fillAmount();
  if (f <= 0) return;
  float sweep = img.fillMethod == Image::FillMethod::Radial90    ? kPi * 0.5f
                : img.fillMethod == Image::FillMethod::Radial180 ? kPi
                                                                 : 2 * kPi;
  const float origins[4] = {kPi * 0.5f, 0, -kPi * 0.5f, kPi};
  float start = origins[std::clamp(img.fillOrigin, 0, 3)];
  float step = (img.fillClockwise ? 1 : -1) * sweep * f;
  ImVec2 centre((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f), size(b.x - a.x, b.y - a.y);
  // The full longer side reaches past every corner, so the fan's straight outer edges stay outside
  // the clip rectangle.
  float radius = std::max(size.x, size.y);
  auto uv = [&](ImVec2 p) { return ImVec2((p.x - a.x) / size.x, (p.y - a.y) / size.y); };
  constexpr int kSegments = 48;
  dl->PushClipRect(a, b, true);
  dl->PushTextureID(tex);
  // Reserves exactly what the loop writes: each PrimVtx adds one vertex and one index, three per
  // segment. The counts must change together. The texture is pushed first so that these triangles
  // are drawn with it.
  dl->PrimReserve(kSegments * 3, kSegments * 3);
  for (int i = 0; i < kSegments; ++i) {
    float t0 = start + step * float(i) / kSegments, t1 = start + step * float(i + 1) / kSegments;
    ImVec2 p0(centre.x + std::cos(t0) * radius, centre.y + std::sin(t0) * radius);
    ImVec2 p1(centre.x + std::cos(t1) * radius, centre.y + std::sin(t1) * radius);
    dl->PrimVtx(centre, uv(centre), color);
    dl->PrimVtx(p0, uv(p0), color);
    dl->PrimVtx(p1, uv(p1), color);
  }
  dl->PopTextureID();
  dl->PopClipRect();
}

// A picture from a file, tinted; Filled images show the filled part of it (radial fills fall back
// to the plain shape). False when the sprite has no picture.
bool PaintPicture(const Image& img, const SpriteTexture& tex, const Rect& r, ImU32 color, ImDrawList* dl) {
  if (!tex.id) return false;
  ImVec2 a(r.x, r.y), b(r.x + r.width, r.y + r.height), uv0(0, 0), uv1(1, 1);
  if (img.preserveAspect && tex.width > 0 && tex.height > 0) {
    // The smaller ratio fits the whole picture inside and the rest is split as margins. A 64 x 64
    // picture in 200 x 100 is scaled by 1.5625 to 100 x 100, with 50 pixels free on each side.
    float k = std::min(r.width / float(tex.width), r.height / float(tex.height));
    float w = float(tex.width) * k, h = float(tex.height) * k;
    a = ImVec2(r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f);
    b = ImVec2(a.x + w, a.y + h);
  }
  // Runs after the aspect fit, so the fill is a share of the visible picture, not of its margins.
  // Rectangle and texture coordinates are cut by the same fraction, which crops the picture
  // instead of squeezing it.
  if (img.type == Image::Type::Filled) {
    float f = img.fillAmount();
    if (img.fillMethod == Image::FillMethod::Horizontal) {
      if (img.fillOrigin == 1) { a.x = b.x - (b.x - a.x) * f; uv0.x = 1 - f; }
      else { b.x = a.x + (b.x - a.x) * f; uv1.x = f; }
    } else if (img.fillMethod == Image::FillMethod::Vertical) {
      if (img.fillOrigin == 1) { b.y = a.y + (b.y - a.y) * f; uv1.y = f; }
      else { a.y = b.y - (b.y - a.y) * f; uv0.y = 1 - f; }
    } else {
      PaintRadialPicture(img, ImTextureID(intptr_t(tex.id)), a, b, color, dl);
      return true;
    }
  }
  dl->AddImage(ImTextureID(intptr_t(tex.id)), a, b, uv0, uv1, color);
  return true;
}

// A control without a picture: a rounded, slightly see-through face with a soft shadow and a rim;
// pressed it is darker and sits lower, unusable it is grey and faint. A slider's face is its
// track. False for images that are not controls.
bool PaintControlFace(const Image& img, const Rect& r, float scale, ImDrawList* dl, float alpha) {
  const GameObject* o = img.gameObject();
  auto* sel = o->GetComponent<Selectable>();
  if (!sel || o->GetComponent<Joystick>() || o->GetComponent<Scrollbar>()) return false;
  // Starts again from the image's own colour, not the tint PaintImage worked out, so the pressed
  // and unusable looks are not applied twice.
  Color c = img.drawColor();
  ImVec2 a(r.x, r.y), b(r.x + r.width, r.y + r.height);
  // Only the empty track is drawn here; PaintControl adds the filled part and the handle over it.
  if (o->GetComponent<Slider>()) {
    float cy = (a.y + b.y) * 0.5f, h = std::max(4.0f, r.height * 0.35f);
    dl->AddRectFilled(ImVec2(a.x, cy - h * 0.5f), ImVec2(b.x, cy + h * 0.5f), Col(Color(0.05f, 0.06f, 0.08f, 0.55f), alpha),
                      h * 0.5f);
    dl->AddRect(ImVec2(a.x, cy - h * 0.5f), ImVec2(b.x, cy + h * 0.5f), Col(Color(1, 1, 1, 0.35f), alpha), h * 0.5f, 0,
                std::max(1.0f, scale));
    return true;
  }
  bool usable = sel->IsInteractable();
  bool pressed = usable && sel->pressed();
  if (!usable) {
    // Keeps the brightness but narrows its range: black becomes 0.1 and white 0.9, so an unusable
    // control never looks fully dark or bright.
    float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    c = Color(grey * 0.8f + 0.1f, grey * 0.8f + 0.1f, grey * 0.8f + 0.1f, c.a * 0.5f);
  } else if (pressed) {
    c = Color(c.r * 0.72f, c.g * 0.72f, c.b * 0.72f, c.a);
  }
  float rounding = std::min(10 * scale, std::min(r.width, r.height) * 0.3f);
  float drop = std::max(1.0f, 3 * scale);
  // A pressed face moves down by 70% of the shadow's depth and casts no shadow. Only the local
  // corners move; r stays put for the upper band's height and for the caller.
  if (pressed) {
    a.y += drop * 0.7f;
    b.y += drop * 0.7f;
  } else if (usable) {
    dl->AddRectFilled(ImVec2(a.x, a.y + drop), ImVec2(b.x, b.y + drop), Col(Color(0, 0, 0, 0.28f * c.a), alpha), rounding);
  }
  dl->AddRectFilled(a, b, Col(c.WithAlpha(c.a * 0.88f), alpha), rounding);
  // A lighter band on the upper half, so the face reads as raised.
  dl->AddRectFilled(ImVec2(a.x + 1, a.y + 1), ImVec2(b.x - 1, a.y + r.height * 0.45f), Col(Color(1, 1, 1, 0.12f * c.a), alpha),
                    rounding, ImDrawFlags_RoundCornersTop);
  dl->AddRect(a, b, Col(Color(c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, 0.7f * c.a), alpha), rounding, 0, std::max(1.0f, scale));
  return true;
}

void PaintImage(const Image& img, const Rect& r, float scale, ImDrawList* dl, float alpha, SpriteTextures* sprites) {
  Color c = img.drawColor();
  auto* sel = img.gameObject()->GetComponent<Selectable>();
  bool pressed = sel && sel->pressed() && sel->IsInteractable();
  if (pressed) c = Color(c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, c.a);
  if (sel && !sel->IsInteractable()) c = c.WithAlpha(c.a * 0.5f);
  ImU32 color = Col(c, alpha);
  // A sprite without a file gives a texture id of 0, PaintPicture returns false, and the shapes
  // below take over.
  if (sprites && !img.sprite.empty() && PaintPicture(img, sprites->Get(img.sprite), r, color, dl)) return;
  // Only images that name no sprite get the drawn face; a control whose named picture is missing
  // falls to the plain shape.
  if (img.sprite.empty() && PaintControlFace(img, r, scale, dl, alpha)) return;
  // No picture: the plain shape in its colour, never the sprite's name (the sprite test keeps every
  // name the game uses backed by a file; the texture cache logs a miss).
  bool round = RoundSprite(img);
  if (img.type == Image::Type::Filled) {
    PaintFill(img, r, color, round, dl);
    return;
  }
  ImVec2 a(r.x, r.y), b(r.x + r.width, r.y + r.height);
  if (round) {
    dl->AddCircleFilled(ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f), std::min(r.width, r.height) * 0.5f, color, 40);
  } else {
    // Images that name a sprite get slightly rounded corners here; those without one stay square,
    // as for plain panels.
    float rounding = img.sprite.empty() ? 0 : std::min(8.0f, std::min(r.width, r.height) * 0.25f);
    dl->AddRectFilled(a, b, color, rounding);
  }
}

// What a control adds over its own picture.
void PaintControl(const GameObject* o, const Rect& r, float scale, ImDrawList* dl, float alpha) {
  if (auto* s = o->GetComponent<Slider>()) {
    float t = Clamp01(s->normalizedValue());
    bool vertical = s->direction == Slider::Direction::BottomToTop || s->direction == Slider::Direction::TopToBottom;
    bool reversed = s->direction == Slider::Direction::RightToLeft || s->direction == Slider::Direction::TopToBottom;
    ImVec2 a(r.x, r.y), b(r.x + r.width, r.y + r.height);
    ImVec2 handle;
    if (!vertical) {
      float cy = (a.y + b.y) * 0.5f, h = std::max(2.0f, r.height * 0.35f);
      // t is measured from the slider's starting end. At x = 0, width 200 and t = 0.25 the handle
      // sits at 50, or at 150 when reversed, with the fill between it and that end.
      float x = reversed ? b.x - r.width * t : a.x + r.width * t;
      dl->AddRectFilled(ImVec2(reversed ? x : a.x, cy - h * 0.5f), ImVec2(reversed ? b.x : x, cy + h * 0.5f),
                        Col(Color(0.35f, 0.65f, 1.0f, 1), alpha), h * 0.5f);
      handle = ImVec2(x, cy);
    } else {
      float cx = (a.x + b.x) * 0.5f, w = std::max(2.0f, r.width * 0.35f);
      float y = reversed ? a.y + r.height * t : b.y - r.height * t;
      dl->AddRectFilled(ImVec2(cx - w * 0.5f, reversed ? a.y : y), ImVec2(cx + w * 0.5f, reversed ? y : b.y),
                        Col(Color(0.35f, 0.65f, 1.0f, 1), alpha), w * 0.5f);
      handle = ImVec2(cx, y);
    }
    float hr = std::max(4.0f, std::min(r.width, r.height) * 0.5f);
    dl->AddCircleFilled(handle, hr, Col(kColorWhite, alpha), 24);
    dl->AddCircle(handle, hr, Col(Color(0, 0, 0, 0.4f), alpha), 24, 1.5f);
  }
  // Draws a knob only when no child called "Handle" exists; otherwise UiPainter::Paint moves that
  // child and a second knob would appear.
  if (auto* j = o->GetComponent<Joystick>(); j && !o->transform().Find("Handle")) {
    Vec2 off = j->handleOffset() * scale;
    float knob = std::min(r.width, r.height) * 0.22f;
    ImVec2 c(r.x + r.width * 0.5f + off.x, r.y + r.height * 0.5f + off.y);
    dl->AddCircleFilled(c, knob, Col(Color(1, 1, 1, 0.75f), alpha), 32);
    dl->AddCircle(c, knob, Col(Color(0, 0, 0, 0.35f), alpha), 32, 2);
  }
  if (auto* d = o->GetComponent<Dropdown>()) {
    // The arrow that says "this opens".
    float h = std::min(r.height * 0.25f, 10 * scale), cx = r.x + r.width - h * 2.2f, cy = r.y + r.height * 0.5f;
    dl->AddTriangleFilled(ImVec2(cx - h, cy - h * 0.5f), ImVec2(cx + h, cy - h * 0.5f), ImVec2(cx, cy + h * 0.6f),
                          Col(Color(0.2f, 0.2f, 0.2f, 1), alpha));
    (void)d;
  }
  if (auto* bar = o->GetComponent<Scrollbar>()) {
    bool vertical = bar->direction == Scrollbar::Direction::BottomToTop || bar->direction == Scrollbar::Direction::TopToBottom;
    // The handle is never shorter than 5% of the track, so it stays visible beside very long
    // content.
    float share = Clamp(bar->size(), 0.05f, 1.0f), v = Clamp01(bar->value());
    bool fromFar = bar->direction == Scrollbar::Direction::BottomToTop || bar->direction == Scrollbar::Direction::RightToLeft;
    float t = fromFar ? 1 - v : v;  // 0 = handle at the top / left
    ImVec2 a, b;
    if (vertical) {
      // The handle travels only over the track left free by its own length. At height 200 and
      // share 0.25 that is 150 pixels, so t = 1 ends flush with the bottom.
      float len = r.height * share, y = r.y + (r.height - len) * t;
      a = ImVec2(r.x + 2, y);
      b = ImVec2(r.x + r.width - 2, y + len);
    } else {
      float len = r.width * share, x = r.x + (r.width - len) * t;
      a = ImVec2(x, r.y + 2);
      b = ImVec2(x + len, r.y + r.height - 2);
    }
    dl->AddRectFilled(a, b, Col(Color(0.85f, 0.85f, 0.88f, 0.9f), alpha), 4);
  }
  if (auto* f = o->GetComponent<InputField>()) {
    // The caret blinks: shown for the first 0.6 of every second while the field has focus.
    if (f->isFocused() && std::fmod(ImGui::GetTime(), 1.0) < 0.6) {
      float x = r.x + 6 * scale;
      if (Text* t = f->textComponent.Get()) {
        Rect tr = t->screenRect();
        ImFont* font = ImGui::GetFont();
        x = tr.x + font->CalcTextSizeA(std::max(1.0f, t->fontSize * scale), 1e9f, 0, f->text().c_str()).x + 1;
      }
      dl->AddLine(ImVec2(x, r.y + r.height * 0.2f), ImVec2(x, r.y + r.height * 0.8f), Col(kColorBlack, alpha), 2);
    }
  }
}

// An open drop-down's options, over everything else.
void PaintDropdownList(const Dropdown& d, const UiFonts& fonts, ImDrawList* dl) {
  float scale = 1;
  if (auto* g = d.targetGraphic.Get()) {
    if (Canvas* c = g->canvas()) scale = c->scaleFactor();
  }
  for (int i = 0; i < int(d.options.size()); ++i) {
    Rect r = d.OptionScreenRect(i);
    bool chosen = i == d.value();
    dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height),
                      Col(chosen ? Color(0.3f, 0.5f, 0.85f, 0.97f) : Color(0.97f, 0.97f, 0.97f, 0.97f)));
    dl->AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), Col(Color(0, 0, 0, 0.25f)));
    // Text takes 60% of the row, capped at 24 scaled pixels but never under 10: a 30-pixel row at
    // scale 1 gives 18.
    float size = std::max(10.0f, std::min(r.height * 0.6f, 24 * scale));
    ImFont* font = fonts.regular;
    dl->AddText(font, size, ImVec2(r.x + 10 * scale, r.y + (r.height - size) * 0.5f),
                Col(chosen ? kColorWhite : kColorBlack), d.options[size_t(i)].text.c_str());
  }
}

void PaintPlates(const DrawList& scene, ImDrawList* dl, ImFont* font, float width, float height) {
  Mat4 vp = scene.view.projection * scene.view.view;
  for (const PlateItem& p : scene.plates) {
    Vec4 c = vp * Vec4(p.worldPosition, 1);
    if (c.w <= 0.05f) continue;
    float sx = (c.x / c.w * 0.5f + 0.5f) * width, sy = (0.5f - c.y / c.w * 0.5f) * height;
    // Nearer plates get larger text within fixed limits. At a height of 1080, distance 50 gives
    // about 19 pixels; the size stays at 28 closer than about 35 and at 10 beyond about 97.
    float size = Clamp(height * 0.9f / std::max(1.0f, p.distance), 10, 28);
    if (!p.text.empty()) {
      ImVec2 ts = font->CalcTextSizeA(size, 1e9f, 0, p.text.c_str());
      dl->AddText(font, size, ImVec2(sx - ts.x * 0.5f + 1, sy - ts.y + 1), Col(Vec4(0, 0, 0, p.textColor.a * 0.7f)), p.text.c_str());
      dl->AddText(font, size, ImVec2(sx - ts.x * 0.5f, sy - ts.y), Col(p.textColor), p.text.c_str());
    }
    // A negative fill means the plate has no bar; 0 still draws the empty background.
    if (p.fill >= 0) {
      float w = size * 3, h = std::max(3.0f, size * 0.25f);
      ImVec2 a(sx - w * 0.5f, sy + 2), b(sx + w * 0.5f, sy + 2 + h);
      dl->AddRectFilled(a, b, Col(p.barBackColor));
      dl->AddRectFilled(a, ImVec2(a.x + w * Clamp01(p.fill), b.y), Col(p.barColor));
    }
  }
}

}  // namespace

void UiPainter::Paint(const World& world, const DrawList& scene, ImDrawList* dl, float width, float height) {
  // Must come before the plates, which already measure text with this font. The fallback is stored
  // in the member, so later frames reuse it.
  if (!fonts_.regular) fonts_.regular = ImGui::GetFont();
  PaintPlates(scene, dl, fonts_.regular, width, height);
  WorldCanvasMap map{scene.view.projection * scene.view.view, width, height};
  std::vector<Dropdown*> open;
  // The engine:: prefix selects the function that lists the graphics; plain DrawList here names
  // the render type that scene has.
  for (Graphic* g : engine::DrawList(world)) {
    Canvas* canvas = g->canvas();
    if (!canvas) continue;
    Rect r;
    float scale = canvas->scaleFactor();
    if (canvas->renderMode == Canvas::RenderMode::WorldSpace) {
      Rect ref = ComputeUiLayout(g->gameObject()).canvasRect();
      // Replaces the canvas's scale factor with the projected pixels per unit, so text shrinks
      // with distance. A canvas rectangle reaching behind the camera is skipped.
      auto mapped = map.Map(*canvas, ref, &scale);
      if (!mapped) continue;
      r = *mapped;
    } else {
      r = g->screenRect();
      if (const Joystick* j = KnobOf(g->gameObject())) {
        Vec2 off = j->handleOffset() * scale;
        r.x += off.x;
        r.y += off.y;
      }
    }
    std::optional<Rect> clip = canvas->renderMode == Canvas::RenderMode::WorldSpace ? std::nullopt : g->screenClip();
    if (clip) {
      // Leaves before the push, which keeps pushes and pops paired. It also skips the drop-down
      // check below, so a control clipped away entirely shows no option list.
      if (clip->width <= 0 || clip->height <= 0) continue;
      dl->PushClipRect(ImVec2(clip->x, clip->y), ImVec2(clip->x + clip->width, clip->y + clip->height), true);
    }
    if (auto* t = dynamic_cast<Text*>(g)) {
      PaintText(*t, r, scale, fonts_, dl, 1);
    } else if (auto* img = dynamic_cast<Image*>(g)) {
      PaintImage(*img, r, scale, dl, 1, sprites_);
    }
    // Text and images get an alpha of 1 above because their draw colour already carries it; the
    // control's extras use fixed colours and need the graphic's alpha passed in.
    PaintControl(g->gameObject(), r, scale, dl, g->drawColor().a);
    if (clip) dl->PopClipRect();
    // Open lists are only collected here and painted after the loop, outside any clip rectangle,
    // so that later graphics cannot cover them.
    if (auto* d = g->gameObject()->GetComponent<Dropdown>(); d && d->expanded()) open.push_back(d);
  }
  for (Dropdown* d : open) PaintDropdownList(*d, fonts_, dl);
}

}  // namespace render
