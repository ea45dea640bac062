#pragma once
// Demo scenes built from engine objects only: a small city (ground, streets, blocks of buildings,
// parked cars, people, a sun and a main camera behind a person) and a menu-like UI (a panel with
// a title, a name field with its placeholder, buttons, a slider and the two joysticks).
// Deterministic for a seed, so screenshots of two runs match.
#include <cstdint>

namespace engine {
class World;
class GameObject;
}

namespace render::demo {

struct CityOptions {
  int blocks = 6;            // blocks per side of the grid
  float blockSize = 40;      // metres, street to street
  int carsPerStreet = 3;
  int people = 8;
  bool shadows = true;
  float farClip = 500;
  uint64_t seed = 7;
};

// The city; returns the player figure's root object (the camera follows it from behind).
engine::GameObject* BuildCity(engine::World& world, const CityOptions& options = {});
// A car: body, cabin, windows, lights and four wheels (children "WheelFL", "WheelFR", "WheelRL",
// "WheelRR", each steering, with a first child "Model" that spins).
engine::GameObject* BuildCar(engine::World& world, float r, float g, float b);
// A menu screen: one screen-space canvas, no 3D camera of its own.
engine::GameObject* BuildMenu(engine::World& world);
// The on-foot HUD: health and money texts, a crosshair, the two joysticks and the action buttons.
engine::GameObject* BuildHud(engine::World& world);

}  // namespace render::demo
