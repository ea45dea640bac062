#pragma once
// TrailInstance: the short-lived line a bullet leaves, on the effect template
// "PrefEffects/TrailBullet". The shooter creates it at the muzzle and calls Calculate with the two
// ends; the line is laid down one vertex at a time (a 1 ms pause between vertices, so the far end
// appears a frame later than the near one), then fades toward `colorOnEnd` at 15 x frame time per
// frame. Once the alpha rounds to 0 (0.5 or less) the object destroys itself 1.5 s later.
//
// `mul` and `lifeTime` are editor values kept for the asset's sake; nothing reads them.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {
class LineRenderer;
}

namespace game {

class TrailInstance : public engine::Component {
 public:
  engine::Ref<engine::LineRenderer> lr;
  int mul = 1;
  std::vector<engine::Vec2> lifeTime;  // (time, value) keys of an editor curve
  engine::Vec4 currentColor{1, 0.9f, 0.6f, 1};
  engine::Vec4 colorOnEnd{1, 0.9f, 0.6f, 0};

  // distance is accepted and ignored: the ends alone place the line.
  void Calculate(float distance, const engine::Vec3& start, const engine::Vec3& end);

  void Awake() override;
  void Update() override;

  bool removalScheduled() const { return removalScheduled_; }

 private:
  engine::Routine SetSegments(int vc, engine::Vec3 start, engine::Vec3 end);
  void ApplyColor();
  bool removalScheduled_ = false;
};

}  // namespace game
