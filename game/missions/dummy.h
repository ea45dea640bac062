#pragma once
// Dummy: the hanging target of combat training. The spawner sets DummyHP right after creating it;
// hits arrive as the by-name message "ApplyDamage" (whole health points) and only lower DummyHP.
// Each frame in which the health differs from the one last shown: the bar's fill shows
// DummyHP / DummyHPStart; at 0 or below the health is pinned to 0, the bar hides, the hinge
// holding Body is removed and gravity switched on so the target drops, the mission controller
// hears RegisterDestTarget, and the target is removed 5 s later. A falling target reports no
// more, however much more damage it takes.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace game {

class Dummy : public engine::Component {
 public:
  static constexpr float kRemoveAfter = 5;

  int32_t DummyHP = 0;
  engine::Ref<engine::Image> DummyHPFill;  // the bar is the fill's grandparent
  engine::Ref<engine::GameObject> Body;    // hinge joint + rigid body, gravity off while it hangs

  int32_t DummyHPStart() const { return DummyHPStart_; }
  int32_t DummyHPTemp() const { return DummyHPTemp_; }
  bool reported() const { return reported_; }

  void ApplyDamage(int32_t damage);
  bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;
  void Update() override;

 private:
  int32_t DummyHPStart_ = 0;
  int32_t DummyHPTemp_ = 0;
  bool reported_ = false;
};

}  // namespace game
