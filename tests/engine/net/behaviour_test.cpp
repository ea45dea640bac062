/*
 * Checks how a behaviour's sync variables and the table of remote calls turn into bytes and back,
 * with no socket or connection involved. Values are set on one TestPlayer and written by
 * OnSerialize. The bytes are then compared with expected ones or read by OnDeserialize into
 * another player of the same world. A delta starts with a packed mask of dirty bits and holds just
 * the variables named there, while the initial form has no mask and holds them all. The remaining
 * tests call a handler through its table entry and try to register an identifier twice.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/net/test_entities.h"

using namespace nettest;

namespace {

std::vector<uint8_t> Bytes(const NetWriter& w) { return {w.Data().begin(), w.Data().end()}; }

struct BehaviourForms : ::testing::Test {
  engine::World world;
  TestPlayer* p = nullptr;
  void SetUp() override { p = MakePlayer(world)->GetComponent<TestPlayer>(); }
};

TEST_F(BehaviourForms, DirtyBitsFollowDeclarationOrder) {
  EXPECT_EQ(p->syncPos.bit(), 1u);
  EXPECT_EQ(p->syncRot.bit(), 2u);
  EXPECT_EQ(p->hp.bit(), 4u);
  EXPECT_EQ(p->name.bit(), 8u);
  p->hp = 5;
  EXPECT_EQ(p->syncVarDirtyBits(), 4u);
  // Without this the mask would still be 4 from the first assignment, and the repeat could not be
  // told apart from it.
  p->ClearAllDirtyBits();
  p->hp = 5;  // the same value again marks nothing
  EXPECT_EQ(p->syncVarDirtyBits(), 0u);
}

TEST_F(BehaviourForms, DeltaWithOnlyTheNameCarriesTheMaskAndTheString) {
  p->name = std::string("Ann");
  NetWriter w;
  EXPECT_TRUE(p->OnSerialize(w, false));
  // The mask 8 names the fourth variable, then come the two-byte length 3, lowest byte first, and
  // the letters.
  EXPECT_EQ(Bytes(w), (std::vector<uint8_t>{8, 3, 0, 'A', 'n', 'n'}));
}

TEST_F(BehaviourForms, DeltaWithPositionAndYawWritesTheVectorFirst) {
  // Set in the opposite order to the declaration, so the bytes show that assignment order does not
  // matter. The mask is 1 + 2 = 3.
  p->syncRot = 90.0f;
  p->syncPos = glm::vec3(1, 2, 3);
  NetWriter w;
  ASSERT_TRUE(p->OnSerialize(w, false));
  NetWriter expected;
  expected.WritePackedUInt32(3);
  expected.WriteVector3({1, 2, 3});
  expected.WriteFloat(90.0f);
  EXPECT_EQ(Bytes(w), Bytes(expected));
}

TEST_F(BehaviourForms, NothingDirtyWritesTheEmptyMaskAndReportsNoChange) {
  NetWriter w;
  EXPECT_FALSE(p->OnSerialize(w, false));
  // An empty delta still takes one byte, so the return value, not the size, says whether there is
  // anything to send.
  EXPECT_EQ(Bytes(w), (std::vector<uint8_t>{0}));
}

TEST_F(BehaviourForms, InitialFormIsEveryVariableInOrderWithoutMask) {
  p->hp = -100;
  NetWriter w;
  ASSERT_TRUE(p->OnSerialize(w, true));
  NetWriter expected;
  expected.WriteVector3({0, 0, 0});
  expected.WriteFloat(0.0f);
  expected.WritePackedInt32(-100);
  expected.WriteString("");  // no name yet: a zero length
  EXPECT_EQ(Bytes(w), Bytes(expected));

  TestPlayer* copy = MakePlayer(world)->GetComponent<TestPlayer>();
  NetReader r(w.Data());
  copy->OnDeserialize(r, true);
  // AtEnd shows that the reader took exactly the bytes the writer made.
  EXPECT_TRUE(r.Ok() && r.AtEnd());
  EXPECT_EQ(copy->hp.value(), -100);
  EXPECT_TRUE(copy->hookCalls.empty());  // the initial form assigns without notifications
}

TEST_F(BehaviourForms, DeltaPositionGoesThroughTheHookInsteadOfAssigning) {
  p->syncPos = glm::vec3(4, 5, 6);
  p->hp = 30;
  NetWriter w;
  p->OnSerialize(w, false);
  TestPlayer* copy = MakePlayer(world)->GetComponent<TestPlayer>();
  NetReader r(w.Data());
  copy->OnDeserialize(r, false);
  // The mask here is 1 + 4 = 5. The position goes to the hook, while hp is simply assigned.
  ASSERT_EQ(copy->hookCalls.size(), 1u);
  EXPECT_EQ(copy->hookCalls[0], glm::vec3(4, 5, 6));
  EXPECT_EQ(copy->hp.value(), 30);
}

TEST_F(BehaviourForms, DeltaNamingUnknownVariablesOrCutShortFails) {
  // In each list the first byte is the mask. The third case promises 12 bytes of position and has
  // 3; the fourth promises 9 letters and has one.
  const std::vector<std::vector<uint8_t>> bad = {
      {16},              // bit 5: this behaviour has four variables
      {4},               // hp announced but absent
      {1, 0, 0, 0x80},   // position cut short
      {8, 9, 0, 'a'},    // name longer than the data
  };
  for (const auto& b : bad) {
    TestPlayer* copy = MakePlayer(world)->GetComponent<TestPlayer>();
    NetReader r(b);
    copy->OnDeserialize(r, false);
    EXPECT_FALSE(r.Ok());
  }
}

TEST(RemoteCallTable, ArgumentsAreReadInOrderAndMalformedOnesNeverReachTheHandler) {
  engine::World world;
  TestPlayer* p = MakePlayer(world)->GetComponent<TestPlayer>();
  const RemoteCallInfo* info = FindRemoteCall(kCmdShot);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name, "CmdPlayerShot");
  EXPECT_TRUE(info->isCommand);

  NetWriter args;
  args.WriteString("Player 7");
  args.WritePackedInt32(-100);
  NetReader r(args.Data());
  // The entry reads the arguments from the reader itself, and its result says whether they fitted
  // the handler.
  EXPECT_TRUE(info->invoke(*p, r));
  ASSERT_EQ(p->shots.size(), 1u);
  EXPECT_EQ(p->shots[0], (std::pair<std::string, int32_t>{"Player 7", -100}));

  NetWriter shortArgs;
  shortArgs.WriteString("Player 7");
  NetReader r2(shortArgs.Data());
  EXPECT_FALSE(info->invoke(*p, r2));
  NetWriter longArgs;
  // The valid arguments with one byte left over: a complete set is refused too if the reader is
  // not at its end.
  longArgs.WriteBytes(args.Data());
  longArgs.WriteByte(1);
  NetReader r3(longArgs.Data());
  EXPECT_FALSE(info->invoke(*p, r3));
  EXPECT_EQ(p->shots.size(), 1u);
}

TEST(RemoteCallTable, AnIdentifierTakenByAnotherHandlerIsRefused) {
  engine::World world;
  MakePlayer(world);  // registers the player's identifiers
  engine::log::Capture cap;
  engine::log::SetQuiet(true);
  EXPECT_FALSE(RegisterCommand<&TestCar::CmdProvidePositionToServer>(kCmdShot, "CmdClash", 0));
  engine::log::SetQuiet(false);
  EXPECT_TRUE(cap.Contains("already taken by CmdPlayerShot"));
  // The refused registration must leave the first entry in place.
  EXPECT_EQ(FindRemoteCall(kCmdShot)->name, "CmdPlayerShot");
}

}  // namespace
