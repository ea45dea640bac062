/*
 * Builds a car that can be driven and the ground under it, and steps the world at a fixed rate. A
 * test calls Road and MakeCar on its own World, writes inputs to the controller in the returned
 * Car, and then calls Frames to let them act. Car holds plain pointers to objects created in that
 * World, so it must not be used after the World is gone, nor any pointer after its component is
 * destroyed.
 */
#pragma once
// A small car on a flat road, built the way vehicle templates are: root with body, wheels under
// "Wheels", and the vehicle package's components.
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicle/axles.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/car_damage.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "engine/vehicle/sound_controller.h"
#include "engine/vehicle/wheel.h"
#include "engine/visual/skid_marks.h"

namespace carfix {

using namespace engine;
constexpr float kDt = 0.02f;

inline GameObject* Road(World& w) {
  GameObject* g = w.CreateObject("Road");
  // The slab is 1 thick, so its centre at -0.5 puts the driving surface at exactly y 0.
  g->transform().SetPosition({0, -0.5f, 0});
  g->AddComponent<BoxCollider>()->SetSize({1000, 1, 1000});
  return g;
}

struct Car {
  GameObject* root;
  RigidBody* body;
  CarDynamics* dynamics;
  Drivetrain* drivetrain;
  CarController* controller;
  Axles* axles;
  std::vector<Wheel*> wheels;
};

inline Car MakeCar(World& w, Vec3 at = {0, 0.05f, 0}, const char* name = "Vehicle 1") {
  Car c;
  c.root = w.CreateObject(name);
  c.root->SetTag("Vehicle");
  c.root->SetLayer(physics::layer::Vehicle);
  c.root->transform().SetPosition(at);
  c.body = c.root->AddComponent<RigidBody>();
  c.body->SetMass(1200);
  GameObject* shell = w.CreateObject("Body", c.root);
  shell->SetLayer(physics::layer::Vehicle);
  auto* box = shell->AddComponent<BoxCollider>();
  box->SetSize({1.7f, 0.7f, 4.0f});
  box->SetCenter({0, 0.75f, 0});
  GameObject* wheels = w.CreateObject("Wheels", c.root);
  // Front left, front right, rear left, rear right: -x is left and +z is forward. Tests index
  // Car::wheels in this order, and the wheels the axles report are compared with it, so a new
  // order here breaks them.
  const Vec3 hubs[4] = {{-0.8f, 0.34f, 1.3f}, {0.8f, 0.34f, 1.3f}, {-0.8f, 0.34f, -1.3f}, {0.8f, 0.34f, -1.3f}};
  for (const Vec3& h : hubs) {
    GameObject* wo = w.CreateObject("Wheel", wheels);
    wo->transform().SetLocalPosition(h);
    w.CreateObject("Visual", wo);
    c.wheels.push_back(wo->AddComponent<Wheel>());
  }
  c.drivetrain = c.root->AddComponent<Drivetrain>();
  c.axles = c.root->AddComponent<Axles>();
  c.controller = c.root->AddComponent<CarController>();
  c.dynamics = c.root->AddComponent<CarDynamics>();
  c.root->AddComponent<SoundController>();
  c.root->AddComponent<CarDamage>();
  return c;
}

inline void Frames(World& w, int n) {
  for (int i = 0; i < n; ++i) w.Frame(kDt);
}

}  // namespace carfix
