/*
 * Clamps an image's fill amount, fits its element to its sprite, and finds or registers sprites by
 * path in Resources.
 */
#include "engine/ui/image.h"

#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// NaN fails v > 0 and becomes 0.
void Image::SetFillAmount(float v) { fillAmount_ = (v > 0) ? (v < 1 ? v : 1) : 0; }

void Image::SetNativeSize() {
  if (sprite.empty()) return;
  RectTransform* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) rt = gameObject()->AddComponent<RectTransform>();
  // Equal anchors make sizeDelta the size itself, whatever the parent's size.
  rt->anchorMax = rt->anchorMin;
  rt->sizeDelta = sprite.size;
}

const Sprite* FindSprite(const Resources& resources, std::string_view path) {
  return resources.GetAsset<Sprite>(path);
}

void RegisterSprite(Resources& resources, std::string path, Sprite sprite) {
  resources.RegisterAsset(std::move(path), std::move(sprite));
}

}  // namespace engine
