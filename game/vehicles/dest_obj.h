#pragma once
// Dest_obj: ends a short-lived effect object after `timer_dest` seconds. With `dest` the object is
// destroyed that long after its start; without it the object stays and is switched off that long
// after each enabling (effects that are shown again and again).
#include "engine/core/component.h"

namespace game {

class Dest_obj : public engine::Component {
 public:
  float timer_dest = 1;
  bool dest = true;

  void Start() override;
  void OnEnable() override;

 private:
  engine::Routine DisableLater();
};

}  // namespace game
