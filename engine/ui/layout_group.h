#pragma once
// LayoutGroup: stacks the active children of its object in hierarchy order, top to bottom
// (Vertical) or left to right (Horizontal), `spacing` units apart inside the padding (the player
// list of the chat panel, a server list's entries). Each child keeps its own size along the
// stacking axis (times its scale); with stretchChildren it fills the other axis inside the
// padding. With fitContent the group's own size along the axis becomes padding + children +
// spacing, so a scroll area's content grows with its rows. Children get top-left anchors and
// pivot on the stacking axis. Arranged in LateUpdate, or at once by Apply().
#include "engine/core/component.h"

namespace engine {

class LayoutGroup : public Component {
 public:
  enum class Axis { Vertical, Horizontal };

  Axis axis = Axis::Vertical;
  float spacing = 0;
  float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  bool stretchChildren = true;
  bool fitContent = false;

  void Apply();
  void LateUpdate() override { Apply(); }
};

// ContentSizeFitter: sizes its object to the preferred size of the Text on it (the chat's text in
// its scroll area): height, width or both, in LateUpdate or at once by Apply().
class ContentSizeFitter : public Component {
 public:
  bool fitWidth = false;
  bool fitHeight = true;

  void Apply();
  void LateUpdate() override { Apply(); }
};

}  // namespace engine
