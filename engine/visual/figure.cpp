/*
 * Builds a person from primitive shapes on a tree of joint objects and moves it by setting joint
 * rotations. Awake creates the joints from the kBones table. Each Update refreshes `pose` from an
 * animator if there is one, advances the walk phase, lets PoseJoints turn both into angles and
 * writes them to the bones. LateUpdate then bends the arms and head from that posed state toward
 * the animator's goals, so it has to run after Update.
 */
#include "engine/visual/figure.h"

#include "engine/visual/render_settings.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/ragdoll_switch.h"
#include "engine/physics/rigid_body.h"
#include "engine/visual/shape_visual.h"

namespace engine {

namespace {

// Indexed by the FigureBone value, so the order must match the enum.
constexpr const char* kNames[kFigureBoneCount] = {
    "Hips", "Spine", "Chest", "Head",
    "LeftUpperArm", "LeftLowerArm", "LeftHand", "RightUpperArm", "RightLowerArm", "RightHand",
    "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"};

// One joint and the shape drawn on it; `size` and `center` belong to the shape, with `center` in
// the joint's own frame.
struct BoneDef {
  FigureBone bone;
  FigureBone parent;  // Count = the figure's own object
  Vec3 offset;        // joint position in the parent bone's frame
  Shape shape;
  Vec3 size;
  Vec3 center;
  int color;  // 0 skin, 1 shirt, 2 trousers, 3 shoes
};

using B = FigureBone;
// Rows must stay in enum order, because AddRagdollBodies indexes them by bone, and a parent must
// come before its children, because Build looks the parent up while creating the child. Offsets
// add up along a chain: a foot joint rests at 0.95 - 0.04 - 0.42 - 0.43 = 0.06 above the origin.
const BoneDef kBones[kFigureBoneCount] = {
    {B::Hips, B::Count, {0, 0.95f, 0}, Shape::Box, {0.32f, 0.16f, 0.2f}, {0, 0, 0}, 2},
    {B::Spine, B::Hips, {0, 0.06f, 0}, Shape::Box, {0.30f, 0.22f, 0.19f}, {0, 0.1f, 0}, 1},
    {B::Chest, B::Spine, {0, 0.2f, 0}, Shape::Box, {0.38f, 0.26f, 0.22f}, {0, 0.12f, 0}, 1},
    {B::Head, B::Chest, {0, 0.27f, 0}, Shape::Sphere, {0.21f, 0.25f, 0.23f}, {0, 0.13f, 0.01f}, 0},
    {B::LeftUpperArm, B::Chest, {-0.23f, 0.22f, 0}, Shape::Capsule, {0.1f, 0.32f, 0.1f}, {0, -0.14f, 0}, 1},
    {B::LeftLowerArm, B::LeftUpperArm, {0, -0.29f, 0}, Shape::Capsule, {0.085f, 0.29f, 0.085f}, {0, -0.13f, 0}, 0},
    {B::LeftHand, B::LeftLowerArm, {0, -0.26f, 0}, Shape::Sphere, {0.09f, 0.11f, 0.07f}, {0, -0.04f, 0}, 0},
    {B::RightUpperArm, B::Chest, {0.23f, 0.22f, 0}, Shape::Capsule, {0.1f, 0.32f, 0.1f}, {0, -0.14f, 0}, 1},
    {B::RightLowerArm, B::RightUpperArm, {0, -0.29f, 0}, Shape::Capsule, {0.085f, 0.29f, 0.085f}, {0, -0.13f, 0}, 0},
    {B::RightHand, B::RightLowerArm, {0, -0.26f, 0}, Shape::Sphere, {0.09f, 0.11f, 0.07f}, {0, -0.04f, 0}, 0},
    {B::LeftUpperLeg, B::Hips, {-0.1f, -0.04f, 0}, Shape::Capsule, {0.15f, 0.46f, 0.15f}, {0, -0.2f, 0}, 2},
    {B::LeftLowerLeg, B::LeftUpperLeg, {0, -0.42f, 0}, Shape::Capsule, {0.12f, 0.44f, 0.12f}, {0, -0.2f, 0}, 2},
    {B::LeftFoot, B::LeftLowerLeg, {0, -0.43f, 0}, Shape::Box, {0.11f, 0.07f, 0.25f}, {0, -0.03f, 0.06f}, 3},
    {B::RightUpperLeg, B::Hips, {0.1f, -0.04f, 0}, Shape::Capsule, {0.15f, 0.46f, 0.15f}, {0, -0.2f, 0}, 2},
    {B::RightLowerLeg, B::RightUpperLeg, {0, -0.42f, 0}, Shape::Capsule, {0.12f, 0.44f, 0.12f}, {0, -0.2f, 0}, 2},
    {B::RightFoot, B::RightLowerLeg, {0, -0.43f, 0}, Shape::Box, {0.11f, 0.07f, 0.25f}, {0, -0.03f, 0.06f}, 3},
};

Vec3& J(FigureJoints& j, FigureBone b) { return j.euler[size_t(b)]; }

}  // namespace

std::string_view FigureBoneName(FigureBone bone) {
  // Count and values outside the enum give an empty name.
  int i = int(bone);
  return i >= 0 && i < kFigureBoneCount ? kNames[i] : "";
}

// Euler x on a bone that hangs down (arms, legs) swings it backward for positive angles; on the
// spine a positive x leans forward. z on the arms lifts them sideways (left arm: negative).
FigureJoints PoseJoints(const FigurePose& p, float phase) {
  // The pose is built in layers: walk, crouch, airborne, driving, then weapon or fists. A later
  // layer overwrites the joints it sets and leaves the rest as they were; the hit flinch is added
  // last. Reordering the blocks changes which one wins.
  FigureJoints j;
  float speed = Clamp01(p.speed);
  float crouch = Clamp01(p.crouch);
  float s = std::sin(phase), c = std::cos(phase);
  // Degrees of thigh swing to each side: 38 at a run, 19 at speed 0.5.
  float swing = 38 * speed;

  // Legs: opposite swings, knees bend on the back swing.
  J(j, B::LeftUpperLeg).x = -s * swing;
  J(j, B::RightUpperLeg).x = s * swing;
  // Cosine peaks where sine is zero, so a knee bends most as its thigh passes the vertical: 60
  // degrees at full speed, 5 when standing. The other knee uses -c and bends half a cycle later.
  J(j, B::LeftLowerLeg).x = std::max(0.0f, c) * 55 * speed + 5;
  J(j, B::RightLowerLeg).x = std::max(0.0f, -c) * 55 * speed + 5;
  // Arms swing against the legs, elbows slightly bent, a little out from the body.
  J(j, B::LeftUpperArm) = {s * swing * 0.8f, 0, -6};
  J(j, B::RightUpperArm) = {-s * swing * 0.8f, 0, 6};
  J(j, B::LeftLowerArm).x = -12 - 20 * speed;
  J(j, B::RightLowerArm).x = -12 - 20 * speed;
  J(j, B::Spine).x = 6 * speed;
  // The absolute value makes the hips dip twice per cycle, once for each step, by up to 0.03 at
  // full speed.
  j.hipsHeight = 0.95f - 0.03f * std::abs(c) * speed;

  if (crouch > 0) {
    // Blends from the walk value, so a partial crouch lies in between: standing still at crouch
    // 0.5 the hips come down from 0.95 to 0.75.
    auto mix = [crouch](float& v, float target) { v = v + (target - v) * crouch; };
    mix(J(j, B::LeftUpperLeg).x, -75 - s * swing * 0.3f);
    mix(J(j, B::RightUpperLeg).x, -75 + s * swing * 0.3f);
    mix(J(j, B::LeftLowerLeg).x, 110);
    mix(J(j, B::RightLowerLeg).x, 110);
    mix(J(j, B::Spine).x, 22);
    j.hipsHeight = j.hipsHeight + (0.55f - j.hipsHeight) * crouch;
  }
  // Only the legs and upper arms are replaced; the elbows, the spine and the hips' height stay as
  // the walk and crouch layers left them.
  if (p.airborne) {
    J(j, B::LeftUpperLeg).x = -35;
    J(j, B::RightUpperLeg).x = -10;
    J(j, B::LeftLowerLeg).x = 60;
    J(j, B::RightLowerLeg).x = 40;
    J(j, B::LeftUpperArm) = {-30, 0, -35};
    J(j, B::RightUpperArm) = {-30, 0, 35};
  }
  if (p.driving) {
    // Thigh and knee angles add up along the leg: -85 + 80 leaves the shin 5 degrees off vertical.
    J(j, B::LeftUpperLeg).x = J(j, B::RightUpperLeg).x = -85;
    J(j, B::LeftLowerLeg).x = J(j, B::RightLowerLeg).x = 80;
    J(j, B::LeftUpperArm) = {-55, 0, -8};
    J(j, B::RightUpperArm) = {-55, 0, 8};
    J(j, B::LeftLowerArm).x = J(j, B::RightLowerArm).x = -30;
    J(j, B::Spine).x = -8;
    j.hipsHeight = 0.5f;
  }

  // Upper body: weapon and fists override the arms.
  if (p.weapon >= 3) {
    // A long gun across the body: right hand on the grip, left hand under the barrel.
    float raise = p.aim ? 1.0f : 0.55f;
    // Raised, the right upper arm is at -30 - 45 = -75 degrees; lowered, at -30 - 45 * 0.55, about
    // -55.
    J(j, B::RightUpperArm) = {-30 - 45 * raise, -10, 25};
    J(j, B::RightLowerArm) = {-70 + 10 * raise, 0, 0};
    J(j, B::LeftUpperArm) = {-55 - 30 * raise, 25, -15};
    J(j, B::LeftLowerArm) = {-35, 0, 0};
  } else if (p.weapon >= 1) {
    if (p.aim) {
      J(j, B::RightUpperArm) = {-88, 0, 4};
      J(j, B::RightLowerArm) = {-4, 0, 0};
      J(j, B::LeftUpperArm) = {-70, 30, -10};
      J(j, B::LeftLowerArm) = {-35, 0, 0};
    } else {
      // A lowered one-handed weapon changes the right arm only; the left keeps the swing set
      // above.
      J(j, B::RightUpperArm) = {-20 - s * swing * 0.3f, 0, 8};
      J(j, B::RightLowerArm).x = -40;
    }
  } else if (p.punch > 0) {
    // Guard: fists up before the face; a blow straightens one arm forward.
    J(j, B::LeftUpperArm) = {-45, 20, -20};
    J(j, B::RightUpperArm) = {-45, -20, 20};
    J(j, B::LeftLowerArm).x = -110;
    J(j, B::RightLowerArm).x = -110;
    // Steps 2 and 4 strike with the right arm and step 3 with the left; the other arm stays on
    // guard.
    if (p.punch == 2 || p.punch == 4) {
      J(j, B::RightUpperArm) = {-90, -10, 5};
      J(j, B::RightLowerArm).x = -5;
    } else if (p.punch == 3) {
      J(j, B::LeftUpperArm) = {-90, 10, -5};
      J(j, B::LeftLowerArm).x = -5;
    }
    J(j, B::Spine).y = p.punch == 3 ? -15.0f : p.punch >= 2 ? 15.0f : 0.0f;
  }
  if (p.hit) {
    // Subtracted rather than set, so the flinch keeps the lean already there: a full crouch at 22
    // degrees becomes 7.
    J(j, B::Spine).x -= 15;
    J(j, B::Head).x -= 20;
  }
  return j;
}

void Figure::Awake() { Build(); }

void Figure::Build() {
  World& w = world();
  const Vec4 colors[4] = {skinColor, shirtColor, trouserColor, shoeColor};
  for (const BoneDef& d : kBones) {
    // The parent's slot in bones_ is already filled here thanks to the row order of kBones.
    GameObject* parent = d.parent == B::Count ? gameObject() : bones_[size_t(d.parent)]->gameObject();
    GameObject* o = w.CreateObject(kNames[int(d.bone)], parent);
    o->SetLayer(gameObject()->layer());
    o->transform().SetLocalPosition(d.offset);
    auto* v = o->AddComponent<ShapeVisual>(d.shape, d.size, colors[d.color]);
    v->center = d.center;
    bones_[size_t(d.bone)] = &o->transform();
    shapes_[size_t(d.bone)] = v;
  }
  // Hair on the head and a nose-like bump so the facing reads at a distance.
  GameObject* head = bones_[size_t(B::Head)]->gameObject();
  // Hair and nose are children of the head and follow it, so they need no entry among the bones.
  GameObject* hair = w.CreateObject("Hair", head);
  hair->transform().SetLocalPosition({0, 0.2f, -0.015f});
  hair_ = hair->AddComponent<ShapeVisual>(Shape::Sphere, Vec3(0.22f, 0.12f, 0.23f), hairColor);
  GameObject* nose = w.CreateObject("Nose", head);
  nose->transform().SetLocalPosition({0, 0.12f, 0.115f});
  nose_ = nose->AddComponent<ShapeVisual>(Shape::Box, Vec3(0.04f, 0.05f, 0.04f), skinColor);
  // Puts the new figure in its pose at once instead of leaving it with unrotated joints until the
  // first Update.
  ApplyPose();
}

void Figure::ApplyPose() {
  // Before Build there are no bones, and the call does nothing.
  if (!bones_[0]) return;
  FigureJoints j = PoseJoints(pose, phase_);
  // Every rotation is set afresh, so bends added after the last pose do not pile up. Apart from
  // the hips, joints keep the position Build gave them.
  for (int i = 0; i < kFigureBoneCount; ++i) bones_[size_t(i)]->SetLocalEulerAngles(j.euler[size_t(i)]);
  bones_[size_t(B::Hips)]->SetLocalPosition({0, j.hipsHeight, 0});
  ApplyColors();
}

void Figure::AddRagdollBodies(float totalMass) {
  if (!bones_[0]) return;
  struct Part {
    FigureBone bone;
    float massShare;
  };
  // The shares add up to 0.98, so a total of 70 gives bodies of 68.6 together.
  const Part parts[] = {{B::Hips, 0.15f}, {B::Spine, 0.12f}, {B::Chest, 0.17f}, {B::Head, 0.08f},
                        {B::LeftUpperArm, 0.03f}, {B::LeftLowerArm, 0.025f}, {B::RightUpperArm, 0.03f},
                        {B::RightLowerArm, 0.025f}, {B::LeftUpperLeg, 0.1f}, {B::LeftLowerLeg, 0.075f},
                        {B::RightUpperLeg, 0.1f}, {B::RightLowerLeg, 0.075f}};
  for (const Part& p : parts) {
    GameObject* o = bones_[size_t(p.bone)]->gameObject();
    // A bone that already has a body is skipped, so it does not get a second collider either.
    if (o->GetComponent<RigidBody>()) continue;
    const BoneDef& d = kBones[size_t(p.bone)];
    switch (d.shape) {
      case Shape::Capsule: {
        auto* c = o->AddComponent<CapsuleCollider>();
        c->SetCenter(d.center);
        // Sizes are full extents, hence the half: a lower arm 0.085 wide gets a radius of 0.0425.
        c->SetRadius(d.size.x * 0.5f);
        c->SetHeight(d.size.y);
        break;
      }
      case Shape::Sphere: {
        auto* c = o->AddComponent<SphereCollider>();
        c->SetCenter(d.center);
        // A sphere has one radius, taken from the height: 0.125 for the head.
        c->SetRadius(d.size.y * 0.5f);
        break;
      }
      default: {
        auto* c = o->AddComponent<BoxCollider>();
        c->SetCenter(d.center);
        c->SetSize(d.size);
        break;
      }
    }
    auto* body = o->AddComponent<RigidBody>();
    // The floor matters for small totals: with 10, a lower arm's 0.25 becomes 0.5.
    body->SetMass(std::max(0.5f, totalMass * p.massShare));
    body->SetKinematic(true);
  }
}

void Figure::ApplyColors() {
  const Vec4 colors[4] = {skinColor, shirtColor, trouserColor, shoeColor};
  for (const BoneDef& d : kBones) {
    if (ShapeVisual* v = shapes_[size_t(d.bone)]) v->color = colors[d.color];
  }
  if (hair_) hair_->color = hairColor;
  if (nose_) nose_->color = skinColor;
}

FigurePose PoseFromAnimator(const Animator& a) {
  // Looks through all layers, so a hit played on an upper layer counts as well.
  auto state = [&a](std::string_view name) {
    for (int l = 0; l < a.layerCount(); ++l) {
      if (a.GetCurrentAnimatorStateInfo(l).IsName(name)) return true;
    }
    return false;
  };
  FigurePose p;
  float crouchSpeed = a.GetFloat("speedCrouch");
  p.crouch = crouchSpeed > 0.001f || state("BlendCrouch") ? 1.0f : 0.0f;
  // A crouch speed of 2.25 maps to 1. Larger results are allowed here, since PoseJoints clamps the
  // speed.
  p.speed = p.crouch > 0 ? crouchSpeed / 2.25f : std::max(a.GetFloat("speedPercent"), a.GetFloat("Move"));
  p.weapon = a.GetInteger("WeaponId");
  p.aim = a.GetBool("Aim") || a.GetBool("Fire");
  p.punch = a.GetInteger("FightAttack");
  p.airborne = a.GetFloat("BendJump") > 0.001f;
  p.driving = state("DrivingCarIdle");
  p.hit = state("PlayerHit") || state("Hit");
  return p;
}

bool Figure::RagdollOn() const {
  auto* r = gameObject()->GetComponentInParent<RagdollSwitch>();
  return r && r->isRagdoll();
}

void Figure::Update() {
  if (!RenderSettings::Get(world()).drawn) return;  // nobody looks: leave the bones be
  // Overwrites the whole pose, so values written by hand do not last while an animator is present.
  if (const Animator* a = gameObject()->GetComponentInParent<Animator>()) pose = PoseFromAnimator(*a);
  float dt = world().time().deltaTime;
  float speed = Clamp01(pose.speed);
  // The phase stands still at rest and wraps at a full turn to stay small. With 1.8 set, the legs
  // make 1.8 * 1.1 = 1.98 cycles a second at speed 0.5 and 2.88 at speed 1.
  if (speed > 0.01f) phase_ = Repeat(phase_ + dt * walkCyclesPerSecond * (0.6f + speed) * 2 * kPi, 2 * kPi);
  if (posing && !RagdollOn()) ApplyPose();
}

namespace {

// Turns a two-bone chain (upper, lower, with the end at `end`) so the end reaches `target`, the
// middle joint bending toward `pole`.
void Reach(Transform* upper, Transform* lower, Transform* end, Vec3 target, float weight, Vec3 pole) {
  // The bone lengths are measured from the joints' present positions, not read from the table.
  Vec3 s = upper->position(), e0 = lower->position(), h0 = end->position();
  float l1 = Distance(s, e0), l2 = Distance(e0, h0);
  // A partial weight moves the target itself: at 0.5 the hand aims halfway between where it is and
  // the goal.
  target = glm::mix(h0, target, Clamp01(weight));
  Vec3 toT = target - s;
  // Kept just short of the full length, so an arm stretches almost straight toward a goal out of
  // reach.
  float d = Clamp(Magnitude(toT), 0.01f, l1 + l2 - 1e-3f);
  if (Magnitude(toT) < 1e-4f || l1 < 1e-4f || l2 < 1e-4f) return;
  Vec3 dir = toT / Magnitude(toT);
  // Law of cosines for the angle at the shoulder: lengths 0.29 and 0.26 with distance 0.39 give
  // about 0.745, or 42 degrees. The clamp covers goals too close to form a triangle and keeps the
  // root below from going negative.
  float cosA = Clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1, 1);
  // Only the part of the pole at right angles to the reach can place the elbow; if nothing is left
  // of it, world down is used.
  Vec3 side = pole - dir * glm::dot(pole, dir);
  side = Magnitude(side) > 1e-4f ? glm::normalize(side) : Vec3(0, -1, 0);
  Vec3 elbow = s + (dir * cosA + side * std::sqrt(1 - cosA * cosA)) * l1;
  upper->SetRotation(FromToRotation(e0 - s, elbow - s) * upper->rotation());
  // Turning the upper bone has moved the lower one and the hand, so both are read again before the
  // second turn.
  Vec3 e1 = lower->position(), h1 = end->position();
  lower->SetRotation(FromToRotation(h1 - e1, target - e1) * lower->rotation());
}

}  // namespace

void Figure::ApplyIK(const Animator& a) {
  // The pole for each arm is down, back and outward, so the elbows bend away from the body.
  Vec3 down = -transform().up(), back = -transform().forward();
  const AnimatorIKGoalState& left = a.ikGoal(AvatarIKGoal::LeftHand);
  const AnimatorIKGoalState& right = a.ikGoal(AvatarIKGoal::RightHand);
  if (left.positionWeight > 0)
    Reach(bone(B::LeftUpperArm), bone(B::LeftLowerArm), bone(B::LeftHand), left.position, left.positionWeight,
          down + back - transform().right());
  if (right.positionWeight > 0)
    Reach(bone(B::RightUpperArm), bone(B::RightLowerArm), bone(B::RightHand), right.position, right.positionWeight,
          down + back + transform().right());
  const AnimatorLookAt& look = a.lookAt();
  float w = Clamp01(look.weight * look.headWeight);
  if (w > 0) {
    Transform* head = bone(B::Head);
    Vec3 to = look.position - head->position();
    // A target at the head itself gives no direction to look in and is skipped.
    if (Magnitude(to) > 1e-3f) head->SetRotation(Slerp(head->rotation(), LookRotation(to, kUp), w));
  }
}

void Figure::LateUpdate() {
  // The same conditions as in Update: without a fresh pose, the reach would start from its own
  // result of the last frame, or move bones that physics holds.
  if (!posing || !bones_[0] || !RenderSettings::Get(world()).drawn || RagdollOn()) return;
  if (const Animator* a = gameObject()->GetComponentInParent<Animator>()) ApplyIK(*a);
}

}  // namespace engine
