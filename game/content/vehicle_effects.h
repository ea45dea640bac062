#pragma once
// The cars' effects and looks: the explosion "PrefEffects/Explosion", the burnt look
// "Materials/CrashMetal", the black smoke of a damaged car, the scene's skid-mark drawer with its
// tyre smoke, and the engine and skid sounds. The car templates and the "Map" scene use them.
#include <string>

#include "engine/math/math.h"

namespace engine {
class GameObject;
class ParticleEffect;
class SkidMarks;
class World;
}  // namespace engine

namespace game {

inline constexpr const char* kExplosionPath = "PrefEffects/Explosion";
inline constexpr const char* kCrashMetalPath = "Materials/CrashMetal";
inline constexpr const char* kEngineSoundPath = "Sound/Vehicle/EngineThrottle";
inline constexpr const char* kSkidSoundPath = "Sound/Vehicle/Skid";
inline constexpr const char* kExplosionSoundPath = "Sound/Weapons/Explosion";

// Registers the explosion template, the burnt material and the two car sounds.
void RegisterVehicleEffects(engine::World& world);

// "SmokeBlack" under a car at `local`: black smoke that rises, emitting once switched on.
engine::ParticleEffect* AddSmokeBlack(engine::World& world, engine::GameObject* car, const engine::Vec3& local);

// "Skidmarks": the scene's skid-mark drawer; its first child "SkidSmoke" is the tyre smoke the
// wheels of remote cars copy.
engine::SkidMarks* BuildSkidmarks(engine::World& world, engine::GameObject* parent = nullptr);

}  // namespace game
