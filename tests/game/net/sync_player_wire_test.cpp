// The networked player's wire form and its table of commands and remote calls.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/remote_calls.h"
#include "game/net/sync_player.h"
#include "game/net/sync_player_ids.h"

namespace {

namespace ids = game::sync_player_ids;

// Copies the written bytes out so that a test compares the whole message with one expected list. A
// missing or extra byte then fails just like a wrong one.
std::vector<uint8_t> Bytes(const engine::net::NetWriter& w) {
  auto d = w.Data();
  return {d.begin(), d.end()};
}

// Gives the bytes of f in the order they have in this machine's memory, so an expected message
// built from them holds where the wire order is the same. The memcpy reads the bits without a
// pointer cast.
std::vector<uint8_t> FloatBytes(float f) {
  uint8_t b[4];
  std::memcpy(b, &f, 4);
  return {b, b + 4};
}

// GoogleTest builds a new fixture for each test, so dirty bits set in one cannot reach the next.
// The world must stay declared above p, because members are initialised in that order and p is
// created in it.
struct WireFixture : ::testing::Test {
  engine::World world;
  game::SyncPlayer* p = world.CreateObject("Player 1")->AddComponent<game::SyncPlayer>();
};

TEST_F(WireFixture, ANameOnlyDeltaCarriesTheMaskAndTheName) {
  p->ClearAllDirtyBits();
  // The assignment itself marks the field, giving the mask 512, which is bit 9. The string goes
  // out as a two-byte length, low byte first, then its characters with no terminator.
  p->SyncPlayerName = std::string("Red");
  engine::net::NetWriter w;
  EXPECT_TRUE(p->OnSerialize(w, false));
  // 512 packed: (512 - 240) / 256 + 241 = 242, (512 - 240) mod 256 = 16; then the string.
  EXPECT_EQ(Bytes(w), (std::vector<uint8_t>{242, 16, 3, 0, 'R', 'e', 'd'}));
}

TEST_F(WireFixture, PositionComesBeforeYaw) {
  p->ClearAllDirtyBits();
  p->syncPos = engine::Vec3(1, 2, 3);
  p->syncRot = 90.0f;
  engine::net::NetWriter w;
  EXPECT_TRUE(p->OnSerialize(w, false));
  // The mask 3 is two bits, one for each field set above, and is small enough for a single packed
  // byte. With four floats behind it the message is 1 + 4 * 4 = 17 bytes.
  std::vector<uint8_t> want{3};
  for (float f : {1.0f, 2.0f, 3.0f, 90.0f}) {
    auto b = FloatBytes(f);
    want.insert(want.end(), b.begin(), b.end());
  }
  EXPECT_EQ(Bytes(w), want);
}

TEST_F(WireFixture, NothingChangedWritesTheMaskAlone) {
  p->ClearAllDirtyBits();
  engine::net::NetWriter w;
  // The result tells whether a field was written, not whether the writer is empty: it is false
  // here although the mask byte is there.
  EXPECT_FALSE(p->OnSerialize(w, false));
  EXPECT_EQ(Bytes(w), (std::vector<uint8_t>{0}));
}

TEST_F(WireFixture, TheInitialFormOfANamelessPlayerEndsWithAnEmptyString) {
  engine::net::NetWriter w;
  // No dirty bits are cleared or set here, since the initial form carries the fields regardless of
  // them. It has no mask either: 36 + 3 + 1 + 2 = 42 bytes are fields alone.
  EXPECT_TRUE(p->OnSerialize(w, true));
  std::vector<uint8_t> b = Bytes(w);
  // 3 + 1 + 1 + 1 + 3 floats, three packed zeros, the ragdoll byte, the empty string.
  ASSERT_EQ(b.size(), 9u * 4 + 3 + 1 + 2);
  EXPECT_EQ(b[b.size() - 2], 0);
  EXPECT_EQ(b[b.size() - 1], 0);
}

TEST(SyncPlayerCalls, EveryIdentifierIsRegisteredWithItsNameAndChannel) {
  game::SyncPlayer::RegisterRemoteCalls();
  game::SyncPlayer::RegisterStateCalls();
  struct Row {
    uint32_t id;
    const char* name;
    bool command;
    int channel;
  };
  // The two Provide commands are the rows on channel 1, and the three Rpc rows are the ones that
  // must not be marked as commands.
  const Row rows[] = {
      {ids::CmdActiveRagdoll, "CmdActiveRagdoll", true, 0},
      {ids::CmdRespawnPlayer, "CmdRespawnPlayer", true, 0},
      {ids::CmdSyncPlayerName, "CmdSyncPlayerName", true, 0},
      {ids::CmdChangeIdWeapon, "CmdChangeIdWeapon", true, 0},
      {ids::CmdChangeIdTypeGun, "CmdChangeIdTypeGun", true, 0},
      {ids::CmdChangeIdGun, "CmdChangeIdGun", true, 0},
      {ids::CmdPlayerShot, "CmdPlayerShot", true, 0},
      {ids::CmdVehicleShot, "CmdVehicleShot", true, 0},
      {ids::CmdWFXAudioWeapon, "CmdWFXAudioWeapon", true, 0},
      {ids::CmdFireBazooka, "CmdFireBazooka", true, 0},
      {ids::CmdBoneAbdomenX, "CmdBoneAbdomenX", true, 0},
      {ids::CmdBoneAbdomenY, "CmdBoneAbdomenY", true, 0},
      {ids::CmdPointLookWeaponPosition, "CmdPointLookWeaponPosition", true, 0},
      {ids::CmdProvidePositionToServer, "CmdProvidePositionToServer", true, 1},
      {ids::CmdProvideRotationToServer, "CmdProvideRotationToServer", true, 1},
      {ids::CmdSendMessage, "CmdSendMessage", true, 0},
      {ids::RpcWFXAudioWeapon, "RpcWFXAudioWeapon", false, 0},
      {ids::RpcFireBazooka, "RpcFireBazooka", false, 0},
      {ids::RpcSend, "RpcSend", false, 0},
  };
  for (const Row& r : rows) {
    const engine::net::RemoteCallInfo* info = engine::net::FindRemoteCall(r.id);
    // Stops the test at a missing identifier, since the checks below read through the pointer.
    ASSERT_NE(info, nullptr) << r.name;
    EXPECT_EQ(info->name, r.name);
    EXPECT_EQ(info->isCommand, r.command) << r.name;
    EXPECT_EQ(info->channel, r.channel) << r.name;
  }
}

TEST(SyncPlayerCalls, AMalformedChatLineIsDroppedNotRun) {
  engine::World world;
  auto* p = world.CreateObject("Player 1")->AddComponent<game::SyncPlayer>();
  const engine::net::RemoteCallInfo* info = engine::net::FindRemoteCall(ids::RpcSend);
  ASSERT_NE(info, nullptr);
  struct Case {
    std::vector<uint8_t> body;
  };
  // In order: no length at all, a length of 5 with one character behind it, two whole strings with
  // a byte left over, and a length of 65535 with nothing behind it. A body that is too long is
  // refused like one that is too short.
  for (const Case& c : {Case{{}}, Case{{5, 0, 'a'}}, Case{{1, 0, 'a', 1, 0, 'b', 9}}, Case{{0xff, 0xff}}}) {
    engine::net::NetReader r(c.body);
    EXPECT_FALSE(info->invoke(*p, r)) << c.body.size();
  }
}

}  // namespace
