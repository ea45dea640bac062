#pragma once
// Component: a piece of behaviour on a scene object, called by the engine.
//
// Lifecycle, in the order the engine calls it:
//   Awake      once, when the component is added to an active object (or when its object first
//              becomes active)
//   OnEnable   each time it becomes enabled on an active object
//   Start      once, before its first Update
//   FixedUpdate  before each fixed physics step (0.02 s)
//   Update     once a frame
//   OnAnimatorIK(layer)  after animation, once per animator layer that asks for it
//   LateUpdate once a frame, after every Update, routine and the animation pass
//   OnDisable  when disabled or its object deactivated
//   OnDestroy  at the end of the frame in which it (or its object) was destroyed
// Physics delivers OnTriggerEnter/Exit and OnCollisionEnter after the step, on the main thread.
// Routines started with StartCoroutine belong to the component and stop when its object is
// deactivated or destroyed.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/message.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;   // engine/physics
struct Collision; // engine/physics

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  World& world() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Starts a routine: it runs at once up to its first wait, then resumes once a frame as its waits
  // allow. Returns an id for StopCoroutine.
  int StartCoroutine(Routine routine);
  void StopCoroutine(int id);
  void StopAllCoroutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base versions only note that the component does not implement them, so the frame loop
  // stops calling it for that phase (a city of static objects costs nothing per frame).
  virtual void FixedUpdate() { notImplemented_ |= kFixedBit; }
  virtual void Update() { notImplemented_ |= kUpdateBit; }
  virtual void OnAnimatorIK(int /*layer*/) {}
  virtual void LateUpdate() { notImplemented_ |= kLateBit; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  // A by-name message; return true when this component handles the name.
  virtual bool OnMessage(std::string_view /*name*/, const MessageArg& /*arg*/) { return false; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
  bool destroyPending_ = false;
  static constexpr uint8_t kFixedBit = 1, kUpdateBit = 2, kLateBit = 4, kStartBit = 8;
  uint8_t notImplemented_ = 0;  // phases whose base (empty) version ran
  uint8_t listed_ = 0;          // the frame loop's lists (phases, kStartBit: waiting to start) holding it
  uint64_t order_ = 0;          // registration order, which the frame loop's lists keep
};

}  // namespace engine
