/*
 * Returns the path that the build supplies as GAME_SOURCE_DIR.
 */
#include "engine/core/source_root.h"

namespace engine {
const char* SourceRoot() { return GAME_SOURCE_DIR; }
}  // namespace engine
