/*
 * Places children along an axis by rewriting their anchors, pivots and offsets, and sizes a text's
 * object to the text. LayoutGroup::Apply makes one pass with a running cursor, whose end gives the
 * fitted size. Objects it arranges get a RectTransform if they lack one.
 */
#include "engine/ui/layout_group.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

namespace {
RectTransform* RectOf(GameObject* o) {
  if (auto* rt = o->GetComponent<RectTransform>()) return rt;
  return o->AddComponent<RectTransform>();
}
}  // namespace

void LayoutGroup::Apply() {
  RectTransform* own = RectOf(gameObject());
  Vec2 area = own->size();
  const bool vertical = axis == Axis::Vertical;
  float cursor = vertical ? paddingTop : paddingLeft;
  int placed = 0;
  for (Transform* t : transform().children()) {
    GameObject* child = t->gameObject();
    if (!child->activeSelf() || child->destroyPending()) continue;
    RectTransform* rt = RectOf(child);
    // Read before the anchors change: size depends on them, and the equal anchors set below make
    // sizeDelta the size itself.
    Vec2 size = rt->size();
    Vec3 scale = t->localScale();
    // Spacing goes only between placed children: heights 30 and 40 with paddingTop 10 and spacing
    // 5 start at 10 and 45, ending at 85.
    if (placed++ > 0) cursor += spacing;
    if (vertical) {
      rt->anchorMin.y = rt->anchorMax.y = 0;
      rt->pivot.y = 0;
      rt->anchoredPosition.y = cursor;
      rt->sizeDelta.y = size.y;
      if (stretchChildren) {
        rt->anchorMin.x = 0;
        rt->anchorMax.x = 1;
        rt->pivot.x = 0;
        rt->anchoredPosition.x = paddingLeft;
        rt->sizeDelta.x = -(paddingLeft + paddingRight);
      }
      // Scale works about the pivot, now the top edge, so a child at scale 0.5 takes half its
      // height from the cursor down.
      cursor += size.y * scale.y;
    } else {
      rt->anchorMin.x = rt->anchorMax.x = 0;
      rt->pivot.x = 0;
      rt->anchoredPosition.x = cursor;
      rt->sizeDelta.x = size.x;
      if (stretchChildren) {
        rt->anchorMin.y = 0;
        rt->anchorMax.y = 1;
        rt->pivot.y = 0;
        rt->anchoredPosition.y = paddingTop;
        rt->sizeDelta.y = -(paddingTop + paddingBottom);
      }
      cursor += size.x * scale.x;
    }
  }
  if (!fitContent) return;
  float total = cursor + (vertical ? paddingBottom : paddingRight);
  own->SetSize(vertical ? Vec2(area.x, total) : Vec2(total, area.y));
}

void ContentSizeFitter::Apply() {
  Text* text = gameObject()->GetComponent<Text>();
  if (!text) return;
  RectTransform* rt = RectOf(gameObject());
  Vec2 size = rt->size();
  Vec2 preferred = text->PreferredSize(fitWidth ? 0.0f : size.x);
  rt->SetSize({fitWidth ? preferred.x : size.x, fitHeight ? preferred.y : size.y});
}

}  // namespace engine
