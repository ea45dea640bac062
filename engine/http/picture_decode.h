#pragma once
// Turns downloaded bytes into a UI picture. Only PNG is accepted (checked by its signature before
// the decoder sees the bytes), and a picture wider or taller than `maxSide` is refused from its
// header, before any pixels are made. Never throws; on failure returns nullptr and says why.
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/sprite.h"

namespace engine::http {

std::shared_ptr<const Picture> DecodePicture(std::string_view bytes, int maxSide, std::string* why);

}  // namespace engine::http
