#pragma once
// ShopItempOther: the shop data of an item template in the folder "ShopOther" (the medicine kit).
// The shop reads Price, Icon and MaxItem when it builds its catalogue; ItemType is not read by the
// shop (the character knows that item 1 is the kit).
#include <cstdint>

#include "engine/core/component.h"
#include "engine/ui/sprite.h"

namespace game {

enum class TypeItemp : int32_t { Medical = 0 };

class ShopItempOther : public engine::Component {
 public:
  TypeItemp ItemType = TypeItemp::Medical;
  int32_t Price = 0;
  engine::Sprite Icon;
  int32_t MaxItem = 0;  // the most a player may own
};

}  // namespace game
