// How games start and end: the menu and HUD bindings, the empty-name refusal, the first-start
// internet check, the automatic dedicated start and the connection count with its report.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_build.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/net/manager/network_menager.h"
#include "tests/support/free_udp_port.h"

namespace {

using engine::GameObject;

using testsupport::FreeUdpPort;

// Drives the game's manager through menu buttons, frames and direct connection callbacks, in a
// world with a small menu and a small map scene. The internet check and the online report are
// replaced by counters, so a test sees when and how often they are called. SetUp binds the
// preferences, registers the scenes and sets the manager's hooks before it loads the menu.
// TearDown ends whatever game a test left running.
struct ManagerFixture : ::testing::Test {
  // Declared before the world and so destroyed after it: the world's preferences are bound to this
  // raw pointer.
  std::unique_ptr<engine::PrefsStore> prefs = engine::PrefsStore::OpenInMemory();
  engine::World world;
  game::NetworkMenager* m = nullptr;
  int internetChecks = 0;
  std::vector<int> reports;

  void SetUp() override {
    game::PlayerPrefs::Of(world).Bind(prefs.get());
    world.RegisterScene("Menu", [](engine::World& w) {
      GameObject* cam = w.CreateObject("Main Camera");
      cam->SetTag("MainCamera");
      GameObject* canvas = w.CreateObject("Canvas");
      engine::ui::CreateButton(w, "ButtonStartGame", canvas, "Start");
      engine::ui::CreateButton(w, "ButtonOfflineMode", canvas, "Offline");
      engine::ui::CreateInputField(w, "InputNamePlayer", canvas);
      w.CreateObject("PlaceholderTextName", canvas);
      w.CreateObject("PanelLoadScene", canvas)->SetActive(false);
    });
    world.RegisterScene("Map", [](engine::World& w) {
      GameObject* rig = w.CreateObject("CameraRig");
      GameObject* cam = w.CreateObject("Main Camera", rig);
      cam->SetTag("MainCamera");
      engine::ui::CreateButton(w, "ButtonExit", rig, "Exit");
    });
    GameObject* obj = world.CreateObject("NetMenager");
    m = obj->AddComponent<game::NetworkMenager>();
    // Binding to loopback keeps the server's socket on this machine.
    m->serverBindAddress = "127.0.0.1";
    m->onlineScene = "Map";
    m->checkInternetConnect = [this] { ++internetChecks; };
    m->reportPlayersOnline = [this](int n) { reports.push_back(n); };
    // Scene 0 is the menu, the first one registered. Tests press its buttons right after SetUp, so
    // the manager must have bound them within the two frames that follow.
    world.LoadSceneNow(0);
    Frames(2);
  }
  void TearDown() override {
    m->StopClient();
    m->StopServer();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(0.02f);
  }
  void TypeName(const std::string& name) {
    world.Find("InputNamePlayer")->GetComponent<engine::InputField>()->SetText(name);
  }
  // Runs the click handlers directly, without a pointer event. The named button must exist in the
  // active scene, as the result of Find is used at once.
  void Press(const char* button) { world.Find(button)->GetComponent<engine::Button>()->onClick.Invoke(); }
  engine::net::NetSystem& net() { return engine::net::NetSystem::Of(world); }
};

TEST_F(ManagerFixture, TheOfflineButtonWithAnEmptyNameStartsNothing) {
  Press("ButtonOfflineMode");
  Frames(2);
  EXPECT_FALSE(net().ServerActive());
  EXPECT_EQ(game::PlayerPrefs::Of(world).GetString(game::KeyNamePlayer), "");
  // The panel starts inactive, so the test accepts both a Find that does not return it and one
  // that returns it still inactive.
  EXPECT_FALSE(world.Find("PanelLoadScene") && world.Find("PanelLoadScene")->activeSelf());
  EXPECT_EQ(internetChecks, 0);
}

TEST_F(ManagerFixture, TheOfflineGameHostsOneAndSavesTheNameCheckingTheInternetOnlyTheFirstTime) {
  TypeName("Red");
  Press("ButtonOfflineMode");
  EXPECT_TRUE(net().ServerActive());
  EXPECT_EQ(m->StartupHostPlay, 1);
  EXPECT_EQ(game::PlayerPrefs::Of(world).GetString(game::KeyNamePlayer), "Red");
  EXPECT_EQ(internetChecks, 1);
  // The server is active as soon as the button is pressed, but the map and the local player take
  // some frames to arrive.
  Frames(10);
  EXPECT_EQ(world.activeSceneName(), "Map");
  EXPECT_EQ(m->curentPlayer, 1) << "the local player counts";
  EXPECT_TRUE(reports.empty()) << "the offline game reports nothing";

  // Leaving binds the menu again; a second start with the saved name skips the check.
  m->DisconnectGame();
  Frames(3);
  // The lines below use objects of the menu, so a wrong scene has to stop the test here.
  ASSERT_EQ(world.activeSceneName(), "Menu");
  EXPECT_EQ(world.Find("InputNamePlayer")->GetComponent<engine::InputField>()->text(), "Red");
  Press("ButtonOfflineMode");
  EXPECT_TRUE(net().ServerActive());
  // Still 1 from the first start: the saved name, not the running session, is what makes the
  // second start skip the check.
  EXPECT_EQ(internetChecks, 1);
}

TEST_F(ManagerFixture, TheAutomaticServerStartsOnceInTheFirstFrameAndCountsAndReportsPlayers) {
  // These are set after SetUp has already run two frames, so the start has to be picked up by a
  // running frame and not when the component first starts.
  m->Server = true;
  m->AutomaticRegistration = true;
  m->automaticPort = FreeUdpPort();
  m->automaticLimit = 50;
  Frames(1);
  EXPECT_TRUE(m->hostStart);
  EXPECT_TRUE(net().ServerActive());
  EXPECT_EQ(m->hostPort, m->automaticPort);
  EXPECT_EQ(m->maxConnections, 50);
  Frames(5);
  EXPECT_FALSE(m->startFailed) << "no second start";
  EXPECT_TRUE(m->reporterHeld) << "the map's HUD was bound";

  // Connection 7 is made up: calling the callbacks directly needs no real client. Each change of
  // the count gives one report, 1 and then 0, and the exact comparison also shows that starting
  // the server reported nothing.
  m->OnServerConnect(7);
  EXPECT_EQ(m->curentPlayer, 1);
  m->OnServerDisconnect(7);
  EXPECT_EQ(m->curentPlayer, 0);
  EXPECT_EQ(reports, (std::vector<int>{1, 0}));
}

TEST_F(ManagerFixture, MakeNewConnectionConfigHasTheThreeChannelsInOrder) {
  using engine::net::QosType;
  // Comparing the vectors checks order as well as content, so two swapped channels fail.
  EXPECT_EQ(game::NetworkMenager::MakeNewConnectionConfig().channels,
            (std::vector<QosType>{QosType::ReliableSequenced, QosType::Unreliable, QosType::Reliable}));
}

}  // namespace
