#pragma once
// CanvasGroup: settings for a whole subtree. alpha multiplies the draw alpha of every graphic
// below; interactable false makes every control below ignore the pointer and automation;
// blocksRaycasts false lets the pointer pass through the subtree. Nested groups multiply / and.
#include "engine/core/component.h"

namespace engine {

class GameObject;

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Effective values over an object and its ancestors (enabled groups on active objects only).
float GroupAlpha(const GameObject* object);
bool GroupInteractable(const GameObject* object);
bool GroupBlocksRaycasts(const GameObject* object);

}  // namespace engine
