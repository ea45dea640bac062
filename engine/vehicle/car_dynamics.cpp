/*
 * Runs a car as a Bullet raycast vehicle from a listener that fires before each physics step.
 * BeforeStep builds the vehicle when there is none, reads back what the last step did to the
 * wheels, then turns the controller's inputs into engine, brake and steering values for the coming
 * step. Update only poses the wheel objects from that state. The vehicle's wheels, roles, wheels_
 * and wheelRefs_ share one index and must be filled and cleared together. TearDown undoes a build,
 * and the next active step builds again from the current components.
 */
#include "engine/vehicle/car_dynamics.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/scene_pose.h"
#include "engine/physics/world_impl.h"
#include "engine/vehicle/axles.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/drivetrain.h"
#include "engine/vehicle/wheel.h"
#include "engine/visual/skid_marks.h"

namespace engine {
namespace {

btVector3 Bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 Gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// NaN and infinity both give 0 rather than a limit, so a broken input reads as a released pedal or
// centred steering.
float Clean(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

// Wheel rays see the ground and what stands on it, never the car itself, triggers or people.
constexpr uint32_t kWheelRayMask = physics::kDefaultQueryMask &
                                   ~physics::LayerBit(physics::layer::LocalPlayer) &
                                   ~physics::LayerBit(physics::layer::RemotePlayer) &
                                   ~physics::LayerBit(physics::layer::Ragdoll);

// Lets Bullet's vehicle cast its wheel rays through the engine's own queries, so layers, triggers
// and groups are respected.
class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(physics::PhysicsWorld& w, uint32_t group) : world_(w), group_(group) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    glm::vec3 f = Gl(from), d = Gl(to) - f;
    float len = glm::length(d);
    // A ray without length has no direction, and d / len below would divide by zero.
    if (len < 1e-6f) return nullptr;
    auto hit = world_.Raycast(f, d / len, len, kWheelRayMask, physics::Triggers::Ignore, group_);
    if (!hit) return nullptr;
    result.m_hitPointInWorld = Bt(hit->point);
    result.m_hitNormalInWorld = Bt(hit->normal);
    // Bullet wants the hit as a fraction of the ray: 0.27 m along a 0.54 m ray gives 0.5.
    result.m_distFraction = hit->distance / len;
    if (hit->body) {
      if (btRigidBody* rb = physics::BulletBody(world_, hit->body)) return rb;
    }
    // Bullet takes a null return as a miss, so a hit without a rigid body of its own must still
    // return some body.
    return &btTypedConstraint::getFixedBody();
  }

 private:
  physics::PhysicsWorld& world_;
  uint32_t group_;
};

}  // namespace

// Keeps Bullet types out of the header. The vehicle holds a raw pointer to the raycaster, so it is
// declared after it and destroyed first.
struct CarDynamics::Impl {
  PhysicsSystem* system = nullptr;
  int listener = 0;
  Ref<RigidBody> body;
  std::unique_ptr<WheelRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  // What one wheel does, copied from its axle in Build; later edits to the Axles fields count only
  // after a rebuild.
  struct Role {
    bool steers = false;
    bool powered = false;
    bool handbrake = false;
    float maxSteer = 0;
    float brakeShare = 0;  // of maxBrakeForce, this wheel
    float handbrakeShare = 0;
    Quat baseRotation{1, 0, 0, 0};
    float travel = 0;      // current spring compression, m
  };
  std::vector<Role> roles;
  bool warnedNoBody = false;
  int marksSearch = 0;  // steps until the next look for a skid-mark drawer
  Ref<Drivetrain> drivetrain;
  Ref<CarController> controller;
};

CarDynamics::CarDynamics() : impl_(std::make_unique<Impl>()) {}
CarDynamics::~CarDynamics() {
  TearDown();
  // The listener captures this, so it must be gone before the object is. OnDestroy zeroes the id,
  // which makes this a no-op after a normal destroy.
  if (impl_->system && impl_->listener) impl_->system->physics().RemoveStepListener(impl_->listener);
}

bool CarDynamics::built() const { return impl_->vehicle != nullptr; }

void CarDynamics::OnEnable() {
  impl_->system = &PhysicsSystem::Of(world());
  // The listener survives a disable, and BeforeStep returns early meanwhile; the check keeps a
  // second enable from adding another.
  if (!impl_->listener) {
    impl_->listener = impl_->system->physics().AddStepListener([this](float dt) { BeforeStep(dt); });
  }
}

void CarDynamics::OnDisable() { TearDown(); }

void CarDynamics::OnDestroy() {
  TearDown();
  if (impl_->system && impl_->listener) impl_->system->physics().RemoveStepListener(impl_->listener);
  impl_->listener = 0;
}

void CarDynamics::TearDown() {
  Impl& m = *impl_;
  // The physics world steps the vehicle through a raw pointer, so it is unregistered before it is
  // freed.
  if (m.vehicle && m.system) physics::RemoveBodyAction(m.system->physics(), m.vehicle.get());
  m.vehicle.reset();
  m.raycaster.reset();
  m.roles.clear();
  // Goes through the refs, not the raw pointers in wheels_, because a destroyed wheel may be the
  // very reason for the teardown.
  for (Ref<Wheel>& r : wheelRefs_) {
    if (Wheel* w = r.Get()) {
      w->onGround = false;
      w->skid = 0;
      w->lastSkid = -1;
    }
  }
  wheels_.clear();
  wheelRefs_.clear();
}

// Watches only wheels already in the car; one that was destroyed or disabled forces a rebuild
// without it.
bool CarDynamics::WheelsChanged() const {
  for (const Ref<Wheel>& r : wheelRefs_) {
    const Wheel* w = r.Get();
    if (!w || !w->isActiveAndEnabled()) return true;
  }
  return false;
}

// Leaves the vehicle null when the body or the wheels are missing; BeforeStep then tries again on
// the next step, which is why the warning is given only once.
void CarDynamics::Build() {
  Impl& m = *impl_;
  RigidBody* rb = gameObject()->GetComponent<RigidBody>();
  if (!rb || !rb->id()) {
    if (!m.warnedNoBody) log::Warning("vehicle: \"" + gameObject()->name() + "\" has CarDynamics but no RigidBody; it stays parked");
    m.warnedNoBody = true;
    return;
  }
  physics::PhysicsWorld& pw = m.system->physics();
  m.body = rb;
  rb->SetCenterOfMass(centerOfMass);

  // Wheels: as the axles name them, else sorted by where they sit.
  struct Slot {
    Wheel* wheel;
    bool front, left;
  };
  std::vector<Slot> slots;
  Axles* axles = gameObject()->GetComponent<Axles>();
  if (axles && !axles->isActiveAndEnabled()) axles = nullptr;
  auto alive = [](Wheel* w) { return w && w->isActiveAndEnabled(); };
  // Covers wheels that were added after the axles' Awake; it does nothing once any slot is set.
  if (axles) axles->AssignWheels();
  if (axles && axles->assigned()) {
    if (alive(axles->frontAxle.leftWheel.Get())) slots.push_back({axles->frontAxle.leftWheel.Get(), true, true});
    if (alive(axles->frontAxle.rightWheel.Get())) slots.push_back({axles->frontAxle.rightWheel.Get(), true, false});
    if (alive(axles->rearAxle.leftWheel.Get())) slots.push_back({axles->rearAxle.leftWheel.Get(), false, true});
    if (alive(axles->rearAxle.rightWheel.Get())) slots.push_back({axles->rearAxle.rightWheel.Get(), false, false});
  } else {
    // Unlike the four axle slots, this path takes any number of wheels.
    for (Wheel* w : gameObject()->GetComponentsInChildren<Wheel>()) {
      if (!alive(w)) continue;
      Vec3 local = physics::RelativePose(transform(), w->transform()).position;
      slots.push_back({w, local.z > 0, local.x < 0});
    }
  }
  if (slots.empty()) return;

  Axle front, rear;
  if (axles) {
    front = axles->frontAxle;
    rear = axles->rearAxle;
  } else {
    // A temporary component supplies the default roles from its constructor.
    Axles defaults;
    front = defaults.frontAxle;
    rear = defaults.rearAxle;
  }
  // Counts only live wheels, so an axle's whole share falls on those that are left.
  int nFront = 0, nRear = 0, nHand = 0;
  for (const Slot& s : slots) {
    (s.front ? nFront : nRear)++;
    if ((s.front ? front : rear).handbrake) ++nHand;
  }

  uint32_t group = physics::RootGroup(transform());
  m.raycaster = std::make_unique<WheelRaycaster>(pw, group);
  btRigidBody* chassis = physics::BulletBody(pw, rb->id());
  btRaycastVehicle::btVehicleTuning tuning;
  m.vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, m.raycaster.get());
  // Right is x, up is y and forward is z.
  m.vehicle->setCoordinateSystem(0, 1, 2);
  // Bullet would put a resting chassis to sleep, and engine force alone would not wake it.
  chassis->setActivationState(DISABLE_DEACTIVATION);
  m.roles.clear();
  for (const Slot& s : slots) {
    Wheel* w = s.wheel;
    // Captured once only: by a later build, Update has already moved the visual with the
    // suspension, and that offset would be taken for the rest position.
    if (!w->captured_) {
      w->restLocal_ = physics::RelativePose(transform(), w->transform()).position;
      if (w->transform().childCount() > 0) w->visualRest_ = w->transform().GetChild(0)->localPosition();
      w->captured_ = true;
    }
    // The chassis origin in Bullet is its centre of mass, hence the subtraction. The mount sits
    // one spring length above the hub, so the fully extended spring puts the wheel at its placed
    // position: hub height 0.3, centre 0.3 and travel 0.2 give a mount at 0.2.
    Vec3 connection = w->restLocal_ - centerOfMass + Vec3(0, w->suspensionTravel, 0);
    // Rays point down. With up as +y, an axle along -x makes the wheel's forward direction come
    // out as +z.
    btWheelInfo& wi = m.vehicle->addWheel(Bt(connection), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                         w->suspensionTravel, w->radius, tuning, s.front);
    wi.m_suspensionStiffness = w->suspensionRate;
    wi.m_wheelsDampingCompression = w->bumpDamping;
    wi.m_wheelsDampingRelaxation = w->reboundDamping;
    wi.m_frictionSlip = w->grip;
    // Below 1 this shortens the lever by which side forces roll the body, so the car tips less in
    // corners.
    wi.m_rollInfluence = 0.2f;
    wi.m_maxSuspensionForce = 1e6f;
    // Bullet takes this one in centimetres: 0.2 m becomes 20.
    wi.m_maxSuspensionTravelCm = w->suspensionTravel * 100;
    const Axle& a = s.front ? front : rear;
    Impl::Role role;
    role.steers = a.maxSteeringAngle != 0;
    role.maxSteer = a.maxSteeringAngle;
    role.powered = a.powered;
    role.handbrake = a.handbrake;
    // With brakeShare 0.6 and two front wheels, each gets 0.3 of maxBrakeForce, 4200 N of 14000.
    role.brakeShare = a.brakeShare / float(s.front ? nFront : nRear);
    role.handbrakeShare = a.handbrake && nHand ? 1.0f / float(nHand) : 0.0f;
    role.baseRotation = w->transform().localRotation();
    m.roles.push_back(role);
    wheels_.push_back(w);
    wheelRefs_.push_back(w);
  }
  m.vehicle->resetSuspension();
  // The vehicle points at the chassis body, so the callback has to drop it when that body is
  // removed.
  physics::AddBodyAction(pw, rb->id(), m.vehicle.get(), [this] {
    // The rigid body went first: forget the vehicle without touching Bullet again.
    impl_->vehicle.reset();
    impl_->raycaster.reset();
    impl_->roles.clear();
    wheels_.clear();
    wheelRefs_.clear();
  });
}

// State of the last step: contact, spin, slip; and the skid marks of sliding wheels.
void CarDynamics::ReadWheels(float dt) {
  Impl& m = *impl_;
  SkidMarks* marks = skidmarks.Get();
  // The counter starts at 0, so the first step searches at once; after a failed search the next
  // comes 50 steps later.
  if (!marks && --m.marksSearch <= 0) {  // a scene-wide search, so not every step
    m.marksSearch = 50;
    marks = world().FindObjectOfType<SkidMarks>();
    if (marks) skidmarks = marks;
  }
  for (size_t i = 0; i < wheels_.size(); ++i) {
    Wheel* w = wheels_[i];
    const btWheelInfo& wi = m.vehicle->getWheelInfo(int(i));
    w->onGround = wi.m_raycastInfo.m_isInContact;
    w->contactPoint = Gl(wi.m_raycastInfo.m_contactPointWS);
    w->contactNormal = Gl(wi.m_raycastInfo.m_contactNormalWS);
    // Bullet gives the angle rolled in one step: 0.5 rad in 0.02 s is 25 rad/s, or about 239 rpm.
    w->angularVelocity = wi.m_deltaRotation / dt;
    w->rpm = w->angularVelocity * 60 / (2 * kPi);
    // Wrapping keeps the angle small, so float precision doesn't fade on a long drive; rolling
    // backwards gives negative values.
    w->spin = std::fmod(w->spin + wi.m_deltaRotation * kRad2Deg, 360.0f);
    // Spring length lost against rest: 0.2 m squeezed to 0.15 m gives 0.05, a compression of 0.25.
    // It goes negative when the spring hangs below rest length, and is 0 in the air.
    float travel = w->onGround ? std::clamp(w->suspensionTravel - wi.m_raycastInfo.m_suspensionLength, -w->suspensionTravel, w->suspensionTravel) : 0.0f;
    m.roles[i].travel = travel;
    w->compression = w->suspensionTravel > 0 ? std::clamp(travel / w->suspensionTravel, 0.0f, 1.0f) : 0.0f;
    // Bullet's m_skidInfo is 1 at full grip and falls as the tyre slides, so it is inverted here.
    w->skid = w->onGround ? std::clamp(1.0f - wi.m_skidInfo, 0.0f, 1.0f) : 0.0f;
    if (marks && w->onGround && w->skid > 0.25f) {
      // The small lift along the normal keeps the mark from flickering against the road. Passing
      // the previous section continues the strip; -1 starts a new one.
      w->lastSkid = marks->AddSkidMark(w->contactPoint + w->contactNormal * 0.02f, w->contactNormal, w->skid, w->lastSkid);
    } else {
      w->lastSkid = -1;
    }
  }
}

void CarDynamics::BeforeStep(float dt) {
  Impl& m = *impl_;
  if (!isActiveAndEnabled()) return;
  if (m.vehicle && (WheelsChanged() || !m.body)) TearDown();
  if (!m.vehicle) Build();
  if (!m.vehicle) return;
  RigidBody* rb = m.body.Get();
  // Must come before the drivetrain step, which needs the wheel speeds read here.
  ReadWheels(dt);

  float throttle = 0, brake = 0, steer = 0, hand = 0, clutch = 0;
  bool start = false;
  // Looked up again while missing, so a drivetrain or controller added later is picked up.
  if (!m.drivetrain) m.drivetrain = gameObject()->GetComponent<Drivetrain>();
  if (!m.controller) m.controller = gameObject()->GetComponent<CarController>();
  Drivetrain* drive = m.drivetrain.Get();
  if (drive && !drive->isActiveAndEnabled()) drive = nullptr;
  // GetInput receives the current gear as its starting value, so a controller that leaves it alone
  // asks for no change.
  int gear = drive ? drive->gear : Drivetrain::kNeutral;
  CarController* controller = m.controller.Get();
  if (controller && controller->isActiveAndEnabled()) controller->GetInput(throttle, brake, steer, hand, clutch, start, gear);
  throttleInput = throttle = Clean(throttle, 0, 1);
  brakeInput = brake = Clean(brake, 0, 1);
  steerInput = steer = Clean(steer, -1, 1);
  handbrakeInput = hand = Clean(hand, 0, 1);
  clutchInput = clutch = Clean(clutch, 0, 1);
  startEngineInput = start;
  targetGearInput = gear;

  Vec3 forward = rb->rotation() * kForward;
  Vec3 velocity = rb->velocity();
  forwardSpeed_ = glm::dot(velocity, forward);

  // The drivetrain sees the mean spin of the driven wheels and the radius of the last one; the
  // initial values serve a car with none.
  float radius = 0.34f, omega = 0;
  int powered = 0;
  for (size_t i = 0; i < wheels_.size(); ++i) {
    if (!m.roles[i].powered) continue;
    omega += wheels_[i]->angularVelocity;
    radius = wheels_[i]->radius;
    ++powered;
  }
  if (powered) omega /= float(powered);
  float driveForce = 0, brakePedal = brake;
  if (drive) {
    Drivetrain::Output out = drive->Step(dt, throttle, brake, clutch, start, gear, omega, forwardSpeed_, radius);
    driveForce = out.driveForce;
    // The drivetrain decides which pedal brakes, since automatic reverse swaps them.
    brakePedal = out.brake;
  }
  // Standing with nothing pressed: a light parking brake holds the car.
  float hold = (std::abs(driveForce) < 1 && brakePedal < 0.01f && std::abs(forwardSpeed_) < 0.5f) ? 0.15f * maxBrakeForce : 0.0f;

  float target = steer;
  // Moves towards the input at a limited rate: at speed 5 and a 0.02 s step it changes by at most
  // 0.1, so centre to full lock takes 10 steps.
  steer_ += std::clamp(target - steer_, -steerSpeed * dt, steerSpeed * dt);
  // Less lock at speed: at 30 m/s the factor is 0.5, so 35 degrees become 17.5.
  float speedFactor = 1.0f / (1.0f + std::abs(forwardSpeed_) / 30.0f);
  for (size_t i = 0; i < wheels_.size(); ++i) {
    const Impl::Role& role = m.roles[i];
    Wheel* w = wheels_[i];
    float angle = role.steers ? role.maxSteer * steer_ * speedFactor : 0.0f;
    w->steering = role.steers ? steer_ : 0.0f;
    w->steerAngle = angle;
    m.vehicle->setSteeringValue(angle * kDeg2Rad, int(i));
    // The standing hold is spread evenly: 0.15 * 14000 = 2100 N, or 525 N on each of four wheels.
    float brakeForce = brakePedal * maxBrakeForce * role.brakeShare + hold / float(wheels_.size());
    if (role.handbrake) brakeForce += hand * handbrakeForce * role.handbrakeShare;
    float engine = role.powered && powered ? driveForce / float(powered) : 0.0f;
    // Bullet ignores the brake of a driven wheel; braking wins over the throttle.
    if (brakeForce > 0 && (brakePedal > 0.01f || hand > 0.01f || hold > 0)) engine = 0;
    m.vehicle->applyEngineForce(engine, int(i));
    // Bullet takes the engine as a force but the brake as an impulse per step, hence the dt: 4200
    // N over 0.02 s is 84.
    m.vehicle->setBrake(engine != 0 ? 0.0f : brakeForce * dt, int(i));
    // A full hand brake halves the grip of its wheels, 1.8 to 0.9, so that end can slide out.
    // Writing it each step also lets grip change at run time.
    m.vehicle->getWheelInfo(int(i)).m_frictionSlip = w->grip * (role.handbrake ? 1.0f - 0.5f * hand : 1.0f);
  }
  // Air drag and downforce.
  float speed = glm::length(velocity);
  // Drag grows with the square of speed: at 20 m/s it is 0.4 * 400 = 160 N.
  if (speed > 0.1f) rb->AddForce(-velocity * speed * 0.4f);
  if (downforce > 0) rb->AddForce(-(rb->rotation() * kUp) * downforce * speed * speed);
}

void CarDynamics::Update() {
  Impl& m = *impl_;
  if (!m.vehicle) return;
  for (size_t i = 0; i < wheels_.size() && i < m.roles.size(); ++i) {
    Wheel* w = wheels_[i];
    const Impl::Role& role = m.roles[i];
    // Yaw is applied on top of the built rotation, not the current one, so it doesn't add up from
    // frame to frame.
    if (role.steers) w->transform().SetLocalRotation(role.baseRotation * Euler(Vec3(0, w->steerAngle, 0)));
    if (w->transform().childCount() > 0) {
      Transform* visual = w->transform().GetChild(0);
      visual->SetLocalRotation(Euler(Vec3(w->spin, 0, 0)));
      // Only the child moves with the spring; the wheel object stays at the hub.
      visual->SetLocalPosition(w->visualRest_ + Vec3(0, role.travel, 0));
    }
  }
}

}  // namespace engine
