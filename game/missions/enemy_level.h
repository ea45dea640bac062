#pragma once
// The enemies' difficulty levels.
namespace game {

enum class LevelAI { Easy = 0, Normal = 1, Hard = 2, Impossible = 3 };

}  // namespace game
