#pragma once
// Names of physical keys as engine::Input spells them ("W", "Space", "LeftArrow", "Alpha1",
// "Mouse0"). Keys are taken by their position (scan code), so W A S D stay where they are on any
// keyboard layout. The SDL codes are plain ints here to keep SDL out of our headers.
#include <string>

namespace render {

// "" for a key we do not name.
std::string KeyNameForScancode(int sdlScancode);
// SDL mouse button 1 left, 2 middle, 3 right -> "Mouse0", "Mouse2", "Mouse1" (left, right, middle
// in the usual engine numbering); "" for others.
std::string KeyNameForMouseButton(int sdlButton);

}  // namespace render
