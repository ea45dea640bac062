// The networked car on its own: its wire form and call table, the smooth following steps, what
// the server takes of the driving device's positions and rotations, the reset and the rescue of a
// car that fell out of the world.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/remote_calls.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/button.h"
#include "game/net/sync_car.h"
#include "game/net/sync_car_ids.h"
#include "game/vehicles/switching_vp.h"

namespace {

namespace ids = game::sync_car_ids;
using engine::Vec3;

// Exercises one networked car in a bare world with no server or client running, by setting its
// variables and queues by hand and calling its methods directly. The wire tests compare whole
// packets with bytes built by the helpers here. The following tests fill a target queue and a
// speed queue that run in parallel, entry for entry, and then step the car. The command bodies are
// called as plain functions, and the driven-car tests set AuthorityObj before a reset or a frame
// moves the car.
std::vector<uint8_t> Bytes(const engine::net::NetWriter& w) {
  auto d = w.Data();
  return {d.begin(), d.end()};
}

// Appends each float's four bytes in the machine's own order, so 1.0f becomes 00 00 80 3f on a
// little-endian one.
void AddFloats(std::vector<uint8_t>& out, std::initializer_list<float> fs) {
  for (float f : fs) {
    uint8_t b[4];
    std::memcpy(b, &f, 4);
    out.insert(out.end(), b, b + 4);
  }
}

// The members are initialised in the order of their declaration, each from the one before, so that
// order must stay. No frame has run when a test begins; tests that need the car started run one
// first.
struct CarFixture : ::testing::Test {
  engine::World world;
  engine::GameObject* root = world.CreateObject("Vehicle 3");
  game::SyncCar* car = root->AddComponent<game::SyncCar>();
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(0.02f);
  }
};

TEST_F(CarFixture, TheInitialFormIsTheFourVariablesInOrderWithoutAMask) {
  car->SyncPosCar = Vec3(1, 2, 3);
  car->SyncSpeedCar = 4.0f;
  car->SyncRotCar = engine::Quat(1, 0, 0, 0);  // w, x, y, z
  car->SyncVehiclePlayer = std::string("P");
  engine::net::NetWriter w;
  EXPECT_TRUE(car->OnSerialize(w, true));
  std::vector<uint8_t> want;
  AddFloats(want, {1, 2, 3, 4, 0, 0, 0, 1});  // the rotation as x, y, z, w
  // The string travels as a two-byte length, low byte first, then its characters without a
  // terminator.
  want.insert(want.end(), {1, 0, 'P'});
  EXPECT_EQ(Bytes(w), want);
}

TEST_F(CarFixture, ADeltaCarriesTheMaskThenOnlyTheChangedVariables) {
  // Drops marks left from before, so that the mask shows nothing but the two assignments below.
  car->ClearAllDirtyBits();
  car->SyncPosCar = Vec3(5, 6, 7);
  car->SyncVehiclePlayer = std::string("Player 1");
  engine::net::NetWriter w;
  EXPECT_TRUE(car->OnSerialize(w, false));
  // Position is the first variable and the player's name the fourth, so the mask is 1 + 8 = 9, and
  // speed and rotation take no bytes at all.
  std::vector<uint8_t> want{9};  // bits 1 and 8
  AddFloats(want, {5, 6, 7});
  want.insert(want.end(), {8, 0});
  for (char c : std::string("Player 1")) want.push_back(uint8_t(c));
  EXPECT_EQ(Bytes(w), want);

  car->ClearAllDirtyBits();
  engine::net::NetWriter none;
  // With nothing changed the mask is still written, as a single 0; the false result is what tells
  // the caller that there is nothing new.
  EXPECT_FALSE(car->OnSerialize(none, false));
  EXPECT_EQ(Bytes(none), (std::vector<uint8_t>{0}));
}

TEST(SyncCarCalls, EveryIdentifierIsRegisteredWithItsNameAndChannel) {
  // This test creates no car, so it fills the call table itself before looking anything up.
  game::SyncCar::RegisterRemoteCalls();
  struct Row {
    uint32_t id;
    const char* name;
    bool command;
    int channel;
  };
  // The numbers are written out instead of taken from the constants, so a changed identifier fails
  // here. The frequent position and rotation calls use channel 1, getting in and out uses channel
  // 0.
  const Row rows[] = {{0x78442b0f, "CmdProvidePositionToServer", true, 1},
                      {0xa92d7c64, "CmdProvideRotationToServer", true, 1},
                      {0xedc05d32, "CmdGetInCar", true, 0},
                      {0xd4271782, "CmdGetOffCar", true, 0},
                      {0xeab04b08, "RpcGetInCar", false, 0},
                      {0x7534e46c, "RpcGetOffCar", false, 0}};
  for (const Row& r : rows) {
    const engine::net::RemoteCallInfo* info = engine::net::FindRemoteCall(r.id);
    ASSERT_NE(info, nullptr) << r.name;
    EXPECT_EQ(info->name, r.name);
    EXPECT_EQ(info->isCommand, r.command) << r.name;
    EXPECT_EQ(info->channel, r.channel) << r.name;
  }
}

// --- smooth following ---

TEST_F(CarFixture, ThreeQueuedPositionsMoveTheViewByAtMostTheirStepTowardTheFirst) {
  car->syncPosList = {Vec3(0, 0, 10), Vec3(0, 0, 20), Vec3(0, 0, 30)};
  car->syncPosSpeed = {10, 20, 30};
  car->LerpingTransform();
  // The queue length of 3 adds to the first speed: (1.2 + 10) * 0.01 = 0.112 per step. A longer
  // queue thus moves the view faster and lets it catch up.
  EXPECT_NEAR(car->transform().position().z, (3 / 2.5f + 10) * 0.01f, 1e-5f);
  EXPECT_EQ(car->syncPosList.size(), 3u) << "not yet close enough to drop the first";
}

TEST_F(CarFixture, SevenQueuedPositionsAreThinnedKeepingTheNewest) {
  for (int i = 1; i <= 7; ++i) {
    // The targets lie 100 apart, far beyond one step, so none can leave the queue by being
    // reached; a shorter queue can come from thinning alone.
    car->syncPosList.push_back(Vec3(0, 0, 100.0f * i));
    car->syncPosSpeed.push_back(float(i));
  }
  car->LerpingTransform();
  ASSERT_LT(car->syncPosList.size(), 7u);
  // A speed belongs to the position at the same index, so both queues must lose the same entries.
  EXPECT_EQ(car->syncPosList.size(), car->syncPosSpeed.size());
  EXPECT_EQ(car->syncPosList.back(), Vec3(0, 0, 700));
  EXPECT_EQ(car->syncPosSpeed.back(), 7);
}

TEST_F(CarFixture, TheFirstPositionIsDroppedOnceCloseEnoughButTheLastIsKept) {
  car->syncPosList = {Vec3(0, 0, 0.3f), Vec3(0, 0, 5)};
  car->syncPosSpeed = {10, 10};
  // The step is (2 / 2.5 + 10) * 0.01 = 0.108, which leaves 0.192 to the first position, near
  // enough for it to go.
  car->LerpingTransform();
  ASSERT_EQ(car->syncPosList.size(), 1u);
  // With one entry a step is 0.104, so the remaining way takes about 47 steps. The many further
  // ones show that the view stays there and the last position is kept.
  for (int i = 0; i < 400; ++i) car->LerpingTransform();
  EXPECT_EQ(car->syncPosList.size(), 1u);
  EXPECT_LT(engine::Distance(car->transform().position(), Vec3(0, 0, 5)), 0.05f);
}

TEST_F(CarFixture, RotationsTurnTowardTheFirstQueuedOneAndLeaveWhenWithinADegree) {
  car->syncRotList = {engine::Euler(0, 10, 0)};
  car->syncSpeedRotList = {10};
  car->LerpingTransform();
  // The step is about 5.17 degrees. The second one covers the remaining 4.83, and then even the
  // last rotation leaves its queue, unlike the last position.
  EXPECT_NEAR(car->transform().eulerAngles().y, (1 / 3.0f + 10) * 0.5f, 0.01f);
  car->LerpingTransform();
  EXPECT_TRUE(car->syncRotList.empty()) << "within a degree after the second step";
  EXPECT_TRUE(car->syncSpeedRotList.empty());
}

// --- what the server takes ---

TEST_F(CarFixture, NotANumberPositionsAndRotationsAreDroppedAndChangeNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  car->SyncPosCar = Vec3(1, 0, 1);
  car->SyncRotCar = engine::Euler(0, 30, 0);
  for (Vec3 p : {Vec3(nan, 0, 0), Vec3(0, inf, 0)}) car->CmdProvidePositionToServer(p, 1);
  // The position is good here: a speed that is not a number is enough to drop the whole call.
  car->CmdProvidePositionToServer(Vec3(1, 0, 2), nan);
  EXPECT_EQ(car->SyncPosCar.value(), Vec3(1, 0, 1));
  // The zero quaternion has no direction to normalise, and (9, 9, 9, 9) is finite but has length
  // 18, far from 1.
  for (engine::Quat q : {engine::Quat(nan, 0, 0, 0), engine::Quat(0, 0, 0, 0), engine::Quat(9, 9, 9, 9)}) {
    car->CmdProvideRotationToServer(q);
  }
  EXPECT_LT(engine::Angle(car->SyncRotCar.value(), engine::Euler(0, 30, 0)), 0.01f);
  // A plain rotation with a length a little off is taken, normalised.
  car->CmdProvideRotationToServer(engine::Quat(1.1f, 0, 0, 0));
  EXPECT_NEAR(glm::length(car->SyncRotCar.value()), 1, 1e-5f);
}

TEST_F(CarFixture, APositionFurtherThanTheCarCanTravelIsKeptToThatDistance) {
  car->maxTravelSpeed = 50;
  car->CmdProvidePositionToServer(Vec3(0), 0);
  Frames(30);  // 0.6 s: at most 50 x 0.6 + 3 = 33 m
  car->CmdProvidePositionToServer(Vec3(1000, 0, 0), 3000);
  const Vec3 p = car->SyncPosCar.value();
  // The jump is shortened along its own direction, which is why y stays exactly 0.
  EXPECT_NEAR(p.x, 33, 1);
  EXPECT_EQ(p.y, 0);
  // The sent 3000 has to come down to at most three times maxTravelSpeed, here 150.
  EXPECT_LE(car->SyncSpeedCar.value(), 50 * 3) << "the speed is bounded too";
  // An ordinary step right after is taken as it is.
  Frames(5);
  // Five frames allow 50 x 0.1 + 3 = 8 m, so 2 m passes unchanged. The way is measured from the
  // shortened position, not from the 1000 that was asked for.
  car->CmdProvidePositionToServer(p + Vec3(2, 0, 0), 30);
  EXPECT_EQ(car->SyncPosCar.value(), p + Vec3(2, 0, 0));
}

// --- the driven car ---

TEST_F(CarFixture, TheResetLiftsByOneMetreKeepsTheYawAndHidesTheButtonForFiveSeconds) {
  engine::GameObject* rig = world.CreateObject("CameraRig");
  auto* sw = rig->AddComponent<game::SwitchingVP>();
  engine::GameObject* button = world.CreateObject("ButtonResetCar", rig);
  sw->ButtonResetCar = button->AddComponent<engine::Button>();
  Frames(1);  // started
  car->AuthorityObj = true;
  car->SwitchingVP_scr = sw;
  // The roll of 180 degrees puts the car on its roof; the yaw of 40 is the part the reset has to
  // keep.
  root->transform().SetPositionAndRotation(Vec3(4, 2, 4), engine::Euler(0, 40, 180));
  car->ResetVehicle();
  EXPECT_EQ(root->transform().position(), Vec3(4, 3, 4));
  EXPECT_NEAR(root->transform().up().y, 1, 1e-4f);
  EXPECT_NEAR(root->transform().forward().x, std::sin(40 * engine::kDeg2Rad), 1e-3f) << "facing as before";
  EXPECT_FALSE(button->activeSelf());
  Frames(245);  // 4.9 s
  EXPECT_FALSE(button->activeSelf());
  // Now 255 frames, 5.1 s, so the two checks enclose the five seconds from both sides.
  Frames(10);
  EXPECT_TRUE(button->activeSelf());
}

TEST_F(CarFixture, ACarBelowTheWorldOverEmptySpaceIsPutAtHeightOne) {
  Frames(1);  // started
  car->AuthorityObj = true;
  root->transform().SetPosition(Vec3(7, -6, 8));
  Frames(1);
  EXPECT_EQ(root->transform().position(), Vec3(7, 1, 8));
  // Over ground it goes 1 m above the ground.
  engine::GameObject* ground = world.CreateObject("Ground");
  ground->transform().SetPosition(Vec3(7, 4, 8));
  ground->AddComponent<engine::BoxCollider>()->SetSize(Vec3(10, 2, 10));
  root->transform().SetPosition(Vec3(7, -20, 8));
  Frames(2);
  // The box is 2 high around y = 4, so its top is at 5 and the car goes to 6. Counting from the
  // underside at 3 would give 4.
  EXPECT_NEAR(root->transform().position().y, 6, 1e-3f);
}

}  // namespace
