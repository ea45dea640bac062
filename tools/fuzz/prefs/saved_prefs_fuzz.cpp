// Any bytes as the saved preferences the game finds at start (a damaged or edited data file): the
// menu, the HUD and the person read them on the real menu scene and a small map (the interface
// tests' world), and the lobby's cached host list is loaded and shown the way the menu shows it.
// Checked: nothing crashes; a cache that loads holds no more hosts than the client allows, each
// with a port in range; the list shown holds no more entries than that.
//
// Input: a run of [key pick][kind][value] records: kind even is a whole number (4 bytes LE), odd a
// text (a length byte, then the bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/ui_build.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/foundation/weapon_code.h"
#include "game/lobby/network_master_client.h"
#include "game/ui/server_list.h"
#include "tests/game/ui/interface_fixture.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::vector<std::string> Keys() {
  using namespace game;
  std::vector<std::string> k = {
      KeyFirstStart, KeyLanguage, KeyDistRendering, KeyShadow, KeyAudioVol, KeyNamePlayer, KeyPlayerMoney,
      KeyTaskLevelBox, KeyTaskLevelEliminateGang, KeyCombatTrainingLevel, KeyBattleNoRulesLevel,
      KeyLastTime, KeyCountListSaveHost, KeyLastTimeStamp, KeyInstDate, KeyRegInst, KeyDailyDate,
      KeyLastNumber, KeyFirstStartGame, KeyTempClose, KeyNumberAds, KeyAcceptedGDPR, KeyAcceptedAds, KeyNoAds,
  };
  for (int i = 0; i < 3; ++i) {
    for (std::string key : {KeyHostName(i), KeyHostIPadres(i), KeyHostPort(i), KeyPlayerLimit(i),
                            KeyCurrentPlayer(i), KeyBuildVersion(i)}) {
      k.push_back(key);
    }
  }
  for (int slot = 0; slot < 4; ++slot) k.push_back(KeyWeaponsBought(slot));
  for (int type = 1; type <= 4; ++type) {
    for (int n = 1; n <= 2; ++n) {
      k.push_back(KeyWeaponsPurchased(WeaponCode(type, n)));
      k.push_back(KeyWeaponTotalRounds(WeaponCode(type, n)));
    }
  }
  for (int n = 1; n <= 3; ++n) k.push_back(KeyVehiclePurchased(n));
  k.push_back(KeyItemPurchased(1));
  k.push_back(KeyBoxMoney(1));
  return k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::log::SetQuiet(true);
  static const std::vector<std::string> keys = Keys();
  game::test::InterfaceWorld w;
  game::PlayerPrefs& prefs = game::PlayerPrefs::Of(w.world);
  size_t at = 0;
  while (at + 2 <= size) {
    const std::string& key = keys[data[at] % keys.size()];
    const bool text = data[at + 1] & 1;
    at += 2;
    if (text) {
      if (at >= size) break;
      const size_t len = std::min<size_t>(data[at], size - at - 1);
      prefs.SetString(key, std::string(reinterpret_cast<const char*>(data + at + 1), len));
      at += 1 + len;
    } else {
      int32_t v = 0;
      const size_t n = std::min<size_t>(4, size - at);
      std::memcpy(&v, data + at, n);
      prefs.SetInt(key, v);
      at += n;
    }
  }

  // The lobby's cache, loaded and shown as the menu's server list shows it.
  auto cached = game::NetworkMasterClient::LoadCachedHosts(prefs);
  if (cached) {
    Check(cached->size() <= static_cast<size_t>(game::NetworkMasterClient::kMaxHosts));
    for (const auto& r : *cached) Check(r.hostPort >= 1 && r.hostPort <= 65535);
  }

  w.LoadMenu();
  w.Step(10);
  if (cached) {
    engine::GameObject* canvas = engine::ui::CreateCanvas(w.world, "CanvasServers");
    engine::GameObject* container = engine::ui::CreatePanel(w.world, "ScrollServer", canvas);
    auto* client = w.world.CreateObject("NetworkMasterClient")->AddComponent<game::NetworkMasterClient>();
    client->ScrollServer = container;
    client->AddListServer(*cached);
    w.Step(60);  // past the list's wait
    Check(game::ServerEntryCount(container) <= game::NetworkMasterClient::kMaxHosts);
  }
  if (!w.LoadMap()) return 0;
  w.SpawnPlayer();
  w.Step(10);
  return 0;
}
