// The offline game as a real process: every command of the networked player runs on the device's
// own server at once, without a message, and the remote calls reach the same process.
#include <gtest/gtest.h>

#include "game_session.h"

namespace itest {
namespace {

TEST(Offline, EveryActionRunsAtOnceWithoutAMessage) {
  GameSession s;
  pid_t red = s.StartOffline("Red",
                             {s.DumpStep(2, "joined"), Net(3, "fall", {{"amount", 30}}), s.DumpStep(3, "fall"),
                              Net(3.2, "shoot", {{"entity", "Player 999"}, {"amount", 30}}),
                              Net(3.4, "weapon", {{"slot", 3}, {"weaponType", 2}, {"gun", 1}}), s.DumpStep(3.4, "weapon"),
                              Net(3.6, "chat", {{"text", "hello"}}), s.DumpStep(3.7, "chat"),
                              Net(4, "rocket", {{"target", "Red"}}), Net(4.1, "shotfx"), Net(4.2, "medicine"),
                              s.DumpStep(4.2, "medicine"), s.DumpStep(6, "end")},
                             6.5);
  ASSERT_TRUE(s.WaitAll(20));
  ASSERT_EQ(s.ExitCode(red), 0) << s.Log(red);

  json joined = s.Dump("joined");
  ASSERT_EQ(joined["players"].size(), 1u);
  json me = joined["players"][0];
  EXPECT_EQ(me["name"], "Red");
  EXPECT_TRUE(me["local"].get<bool>());
  EXPECT_EQ(me["health"], 100);
  // Labels that share the name "Text" are each kept, under their paths.
  EXPECT_TRUE(joined["ui"]["texts"].contains("CameraRig/CanvasHUD/ButtonShop/Text"));
  EXPECT_TRUE(joined["ui"]["texts"].contains("CameraRig/CanvasHUD/ButtonExit/Text"));

  // The command ran in the same frame as the request.
  EXPECT_EQ(s.Dump("fall")["players"][0]["health"], 100);
  EXPECT_EQ(s.Dump("weapon")["players"][0]["weapon"]["slot"], 3);
  json chat = s.Dump("chat")["chat"];
  EXPECT_NE(chat.value("shown", "").find("<color=yellow> Red: </color>hello"), std::string::npos) << chat;
  EXPECT_EQ(chat["lines"].size(), 2u) << "the greeting and one copy of the line";
  EXPECT_EQ(s.Dump("end")["players"][0]["health"], 100) << "one's own rocket does not hurt";

  std::string log = s.Log(red);
  EXPECT_EQ(log.find("called on server"), std::string::npos) << log;
  EXPECT_EQ(log.find("called on client"), std::string::npos) << log;
  EXPECT_EQ(log.find("dropped"), std::string::npos) << log;
}

}  // namespace
}  // namespace itest
