// A client in a separate process: it joins, shoots through a command, waits for the server's
// answer in a synchronised variable and exits without saying goodbye; the server must see the
// command and then clear the lost player away.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "tests/engine/net/test_entities.h"

using namespace nettest;

namespace {

// Runs in the child and never returns: _exit skips every destructor, so no disconnect is sent
// and the server has to notice the silence.
[[noreturn]] void ClientProcess(uint16_t port) {
  Peer me;
  if (!me.net.StartClient("127.0.0.1", port, GameConfig())) _exit(2);
  auto step = [&] { me.Frame(); };
  if (!PumpUntil(step, [&] { return me.LocalPlayer() != nullptr; }, 5000)) _exit(3);
  me.LocalPlayer()->CallCommand(kCmdShot, std::string("Player 1"), int32_t{42});
  if (!PumpUntil(step, [&] { return me.LocalPlayer()->hp.value() == 42; }, 5000)) _exit(4);
  _exit(0);
}

TEST(SeparateProcess, CommandArrivesAndTheVanishedClientsPlayerIsCleanedUp) {
  engine::log::SetQuiet(true);
  Peer server;
  ConnectionConfig cfg = GameConfig(4);
  cfg.disconnectTimeoutMs = 500;  // a vanished peer is dropped quickly
  ASSERT_TRUE(server.net.StartServer(0, cfg, "127.0.0.1"));
  server.Frame();
  uint16_t port = server.net.server().Port();

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) ClientProcess(port);

  // The server answers the shot by writing the damage into the shooter's health variable.
  int status = -1;
  bool exited = false;
  auto serve = [&] {
    server.Frame();
    for (uint32_t id : server.net.ServerEntityIds()) {
      TestPlayer* p = server.Player(id);
      if (p && !p->shots.empty()) p->hp = p->shots.back().second;
    }
    if (!exited && waitpid(pid, &status, WNOHANG) == pid) exited = true;
  };
  ASSERT_TRUE(PumpUntil(serve, [&] { return exited; }, 15000));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(server.PlayerCount(), 1u);

  // Its socket went away with the process; the timeout ends the connection and the player.
  ASSERT_TRUE(PumpUntil(serve, [&] { return server.net.ServerEntityIds().empty(); }, 15000));
  EXPECT_EQ(server.net.server().ConnectionCount(), 0);
  engine::log::SetQuiet(false);
}

}  // namespace
