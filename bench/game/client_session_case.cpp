// person_frame_bench's session case: the frame of a real headless client in a 50-player session,
// as `game --headless --connect` runs it in server_load (its Bot0). The client is installed as the
// program installs it (menu, HUD, audio, chat, lobby, the network manager that joins) and plays
// Bot0's script: a new walking direction every 2 s, a shot effect every 0.5 s, a 5-point shot at
// another player every second, a respawn request every 5 s. A dedicated server in the same
// process, installed as the program installs it, holds 49 more players whose state is generated
// as their owners would send it from the same bot scripts: they walk (6 m/s at a full joystick,
// inside 25 m of where they started), play shot effects, shoot each other and the client, fall as
// ragdolls when their health runs out and stand up where they lie when a respawn request brings
// them back. Frames are 1/60 s (App::Step), as the headless client's; only the client's are
// timed. The CPU column is the main thread's CPU time, what the client's own frame meter reads.
// `paced:1` starts each frame on a 60 Hz tick of the wall clock, as the real client does, and is
// the one that compares with it; `paced:0` runs frames back to back, with warm caches.
// SESSION_DUMP=PREFIX writes both processes' dumps (PREFIX-client.json, PREFIX-server.json) at
// the end, to compare the session with a real one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/support/bot_script.h"
#include "engine/app/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "game/boot/game_boot.h"
#include "game/content/player_template.h"
#include "game/net/sync_player.h"
#include "game/net/sync_player_hp.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec3;
using nlohmann::json;

constexpr int kPlayers = 50;  // the client's own and 49 generated
constexpr float kFrame = 1.0f / 60;
constexpr double kScriptEnd = 900;  // game seconds of bot scripts, far past any run of the case
constexpr float kWalkSpeed = 6;     // the person's walking speed at a full joystick
constexpr float kRoam = 25;         // generated players stay this close to where they started

engine::AppOptions Headless() {
  engine::AppOptions o;
  o.headless = true;
  o.frameTime = kFrame;
  return o;
}

// One generated player: its server copy and the steps of its bot script still to come.
struct Generated {
  engine::Ref<game::SyncPlayer> player;
  Vec3 home{0}, position{0}, velocity{0};
  std::vector<json> steps;
  size_t next = 0;
};

struct Session {
  fs::path dir;
  game::Game serverGame;  // outlives its world, as in the program
  engine::World serverWorld{3};
  engine::App serverApp{serverWorld, Headless()};
  game::Game clientGame;
  engine::World clientWorld{7};
  engine::App clientApp{clientWorld, Headless()};
  std::vector<Generated> generated;
  std::map<std::string, std::string> entityOf;  // bot name -> entity name on the server
  std::string error;

  Session() : dir(fs::temp_directory_path() / ("person-frame-session-" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir / "server");
    fs::create_directories(dir / "client");
    std::ofstream(dir / "config.json") << R"({"server": {"bindAddress": "127.0.0.1"}})";
  }
  ~Session() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  bool Start() {
    game::GameOptions s;
    s.headless = true;
    s.server = true;
    s.port = 0;
    s.configPath = (dir / "config.json").string();
    s.dataDir = (dir / "server").string();
    if (!serverGame.Install(serverWorld, serverApp, s) || !serverWorld.LoadSceneNow(0)) return Fail("no server");
    auto& sn = engine::net::NetSystem::Of(serverWorld);
    for (int i = 0; i < 600 && !sn.ServerActive(); ++i) serverApp.Step(kFrame);
    for (int i = 0; i < 30; ++i) serverApp.Step(kFrame);  // its online scene is loaded
    if (!sn.ServerActive()) return Fail("the server did not listen");

    // Where the server puts joining players: a grid 2 m apart about the spawn point, five
    // abreast; the client, joining last, takes the first place.
    for (int i = 1; i < kPlayers; ++i) {
      const Vec3 c = sn.playerSpawnPosition + Vec3(static_cast<float>(i % 5 - 2) * 2.0f, 0, static_cast<float>(i / 5) * 2.0f);
      engine::GameObject* p = sn.SpawnTemplate(std::string(game::kPlayerTemplatePath), c, engine::Quat(1, 0, 0, 0));
      if (!p) return Fail("no player template on the server");
      Generated g;
      g.player = p->GetComponent<game::SyncPlayer>();
      g.home = g.position = c;
      g.steps = benchsupport::BotScript(i, kPlayers, kScriptEnd, 1000 + static_cast<uint32_t>(i))["steps"];
      const std::string name = "Bot" + std::to_string(i);
      g.player->SyncPlayerName = name;
      entityOf[name] = g.player->PlayerEntityName();
      generated.push_back(std::move(g));
    }

    game::GameOptions c;
    c.headless = true;
    c.connect = "127.0.0.1:" + std::to_string(sn.server().Port());
    c.playerName = "Bot0";
    c.configPath = (dir / "config.json").string();
    c.dataDir = (dir / "client").string();
    if (!clientGame.Install(clientWorld, clientApp, c)) return Fail("no client");
    std::string err;
    if (!clientApp.script().LoadText(benchsupport::BotScript(0, kPlayers, kScriptEnd, 1000).dump(), &err)) {
      return Fail("Bot0's script: " + err);
    }
    clientWorld.random().Seed(clientApp.script().script().seed);
    clientApp.script().RunStartupSteps(clientWorld);
    if (!clientWorld.LoadSceneNow(0)) return Fail("no client scene");
    // Join, then the warm-up server_load gives its clients before it measures (6 s).
    auto& cn = engine::net::NetSystem::Of(clientWorld);
    for (int i = 0; i < 3000 && cn.ClientEntityIds().size() < static_cast<size_t>(kPlayers); ++i) Step();
    if (cn.ClientEntityIds().size() < static_cast<size_t>(kPlayers)) return Fail("the client did not see every player");
    for (game::SyncPlayer* p : serverWorld.FindObjectsOfType<game::SyncPlayer>()) {
      if (p->SyncPlayerName.value() == "Bot0") entityOf["Bot0"] = p->PlayerEntityName();
    }
    for (int i = 0; i < 360; ++i) Step();
    return true;
  }

  bool Fail(const std::string& why) {
    error = why;
    return false;
  }

  // One frame of the server with the generated players' inputs of that frame.
  void ServerFrame() {
    const double now = serverWorld.time().time + kFrame;
    for (Generated& g : generated) {
      game::SyncPlayer* p = g.player.Get();
      if (!p) continue;
      for (; g.next < g.steps.size() && g.steps[g.next].value("at", 0.0) <= now; ++g.next) Act(g, *p, g.steps[g.next]);
      const bool down = p->_SyncPlayerHP && p->_SyncPlayerHP->CurrentHP.value() <= 0;
      // What the owner's device reports: it falls when its health runs out and stands up where
      // it lies when a respawn gives it health again.
      if (down && !p->SyncActiveRagdoll.value()) p->CmdActiveRagdoll(true);
      if (!down && p->SyncActiveRagdoll.value()) p->CmdActiveRagdoll(false);
      if (down) continue;
      g.position += g.velocity * kFrame;
      for (int axis : {0, 2}) {
        if (std::fabs(g.position[axis] - g.home[axis]) > kRoam) {
          g.velocity[axis] = -g.velocity[axis];  // a wall turns it back
          g.position[axis] = std::clamp(g.position[axis], g.home[axis] - kRoam, g.home[axis] + kRoam);
        }
      }
      if (engine::Distance(g.position, p->syncPos.value()) > p->threshold) p->syncPos = g.position;
      if (engine::Magnitude(g.velocity) > 0) {
        p->syncRot = std::fmod(std::atan2(g.velocity.x, g.velocity.z) * engine::kRad2Deg + 360.0f, 360.0f);
      }
    }
    serverApp.Step(kFrame);
  }

  void Act(Generated& g, game::SyncPlayer& p, const json& step) {
    if (step.contains("joystick")) {
      const float x = step.value("x", 0.0f), y = step.value("y", 0.0f);
      const float pace = std::min(1.0f, std::max(std::fabs(x), std::fabs(y)));
      const float len = std::sqrt(x * x + y * y);
      g.velocity = len > 0 ? Vec3(x / len, 0, y / len) * (kWalkSpeed * pace) : Vec3(0);
      return;
    }
    const std::string op = step.value("net", "");
    if (op == "shotfx") {
      p.CmdWFXAudioWeapon();
    } else if (op == "shoot") {
      auto it = entityOf.find(step.value("target", ""));
      if (it != entityOf.end()) p.CmdPlayerShot(it->second, step.value("amount", 5));
    } else if (op == "respawn") {
      p.CmdRespawnPlayer();
    }
  }

  void Step() {
    ServerFrame();
    clientApp.Step(kFrame);
  }
};

void BM_GameClientIn50PlayerSession(benchmark::State& state) {
  engine::log::SetQuiet(true);
  Session s;
  if (!s.Start()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  // Paced, every frame starts on a 60 Hz tick of the wall clock and the thread sleeps between
  // frames, as the real client does: each frame then starts with the caches and the core's clock
  // as a sleeping process finds them. Unpaced, frames follow one another as fast as they run.
  const bool paced = state.range(0) != 0;
  using Clock = std::chrono::steady_clock;
  const auto tick = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
  auto next = Clock::now();
  for (auto _ : state) {
    state.PauseTiming();
    s.ServerFrame();
    if (paced) {
      next += tick;
      std::this_thread::sleep_until(next);
    }
    state.ResumeTiming();
    s.clientApp.Step(kFrame);
  }
  if (const char* d = std::getenv("SESSION_DUMP")) {
    s.clientApp.dumper().WriteFile(s.clientWorld, std::string(d) + "-client.json");
    s.serverApp.dumper().WriteFile(s.serverWorld, std::string(d) + "-server.json");
  }
  size_t down = 0;
  for (game::SyncPlayer* p : s.clientWorld.FindObjectsOfType<game::SyncPlayer>()) down += p->RagdollShown() ? 1 : 0;
  state.counters["players"] = static_cast<double>(engine::net::NetSystem::Of(s.clientWorld).ClientEntityIds().size());
  state.counters["ragdolls_at_end"] = static_cast<double>(down);
  state.SetLabel("the game's headless client, Bot0's script, 49 generated bots");
}
// A fixed count: each run of the case is one session (joining and the warm-up are not repeated
// to find an iteration count); 1200 frames are 20 s of play, server_load's window.
BENCHMARK(BM_GameClientIn50PlayerSession)->ArgName("paced")->Arg(1)->Arg(0)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace
