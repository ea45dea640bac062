// The chat's lines: the limits of a server and a client, the own-line highlight and the cue.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/net/chat_game.h"
#include "game/net/sync_player.h"

namespace {

// Runs the chat on a bare world without a network and checks which lines it keeps, how it shows
// them and when it cues. SetUp fills in the greeting, button and text before the first frame,
// because Start posts the greeting then. Every test therefore begins with one line listed and one
// cue counted.
struct ChatFixture : ::testing::Test {
  engine::World world;
  game::ChatGame* chat = nullptr;
  engine::GameObject* button = nullptr;

  void SetUp() override {
    engine::GameObject* hud = world.CreateObject("HUD");
    button = world.CreateObject("ButtonChat");
    chat = hud->AddComponent<game::ChatGame>();
    chat->greetingText = "Welcome";
    chat->ButtonChat = button;
    chat->TextChat = hud->AddComponent<engine::Text>();
    world.Frame(0.02f);  // Start: the greeting
  }
  // A local player named `name` the chat has found.
  void KnowLocalPlayer(const std::string& name) {
    auto* p = world.CreateObject("Player 1")->AddComponent<game::SyncPlayer>();
    p->SyncPlayerName = name;
    chat->_syncPlayer = p;
  }
};

TEST_F(ChatFixture, TheServerKeeps18LinesAndAClient200) {
  struct Case {
    bool server;
    int added;
    size_t kept;
    std::string oldest;
  };
  // The greeting counts as a line. A server given 18 more has 19 and drops the greeting, leaving
  // "0" as the oldest; a client given 250 has 251 and drops 51, the greeting and 0 to 49, leaving
  // "50".
  for (const Case& c : {Case{true, 17, 18, "Welcome"}, Case{true, 18, 18, "0"}, Case{false, 199, 200, "Welcome"},
                        Case{false, 250, 200, "50"}}) {
    // Builds a new HUD and chat in the same world, so each case starts from the greeting alone;
    // `chat` then points to the newest one.
    SetUp();
    chat->server = c.server;
    for (int i = 0; i < c.added; ++i) chat->AddMessagePlayer("Blue", std::to_string(i));
    EXPECT_EQ(chat->ListNamePlayer.size(), c.kept) << c.server << " " << c.added;
    EXPECT_EQ(chat->ListMessagePlayer.size(), c.kept);
    EXPECT_EQ(chat->ListMessagePlayer.front(), c.oldest) << c.server << " " << c.added;
  }
}

TEST_F(ChatFixture, OwnLinesAreYellowAndStopTheCue) {
  KnowLocalPlayer("Red");
  const int cuesAfterGreeting = chat->cueCount;
  EXPECT_EQ(cuesAfterGreeting, 1);
  // Another player's line still cues here, as the local player has not written yet; the count goes
  // from 1 to 2.
  chat->AddMessagePlayer("Blue", "hi");
  EXPECT_EQ(chat->cueCount, 2) << "no own line listed yet: the button flashes";
  chat->AddMessagePlayer("Red", "hello");
  chat->AddMessagePlayer("Blue", "again");
  EXPECT_EQ(chat->cueCount, 2) << "an own line is listed: no more flashes";
  EXPECT_EQ(chat->Shown(), "Server: Welcome\nBlue: hi\n<color=yellow> Red: </color>hello\nBlue: again");
  EXPECT_EQ(chat->TextChat->text, chat->Shown());
  EXPECT_TRUE(button->activeSelf());
}

TEST_F(ChatFixture, ANameNotYetArrivedShowsAsAnEmptySender) {
  chat->AddMessagePlayer("", "anyone?");
  EXPECT_EQ(chat->Shown(), "Server: Welcome\n: anyone?");
}

TEST_F(ChatFixture, SendingNeedsTextAndTheLocalPlayer) {
  chat->SendMessagePlayer();  // no field, no player: nothing, and no crash
  EXPECT_EQ(chat->ListNamePlayer.size(), 1u);
}

}  // namespace
