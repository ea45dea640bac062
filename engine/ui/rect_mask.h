#pragma once
// RectMask: clips the drawing and the pointer hits of everything below its object to the object's
// rectangle (the viewport of a scroll area). Nested masks intersect.
#include <optional>

#include "engine/core/component.h"
#include "engine/ui/rect.h"

namespace engine {

class GameObject;

class RectMask : public Component {};

// The clip of an object in screen pixels: the intersection of the enabled RectMasks on it and its
// ancestors; none when there is no mask.
std::optional<Rect> ScreenClipOf(const GameObject* object);

}  // namespace engine
