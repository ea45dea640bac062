// libFuzzer target for the master client's reply handling: the first byte picks the message (a
// host list, 162, or an address reply, 154), the rest is its body as the master server would
// send it. The list goes through the client's own handler into the menu's server list, so what
// a hostile master can send reaches the decoder, the text cleaning and the entry building.
// Checked: nothing crashes, no more entries than the client allows, every label is plain text
// (no control characters, nothing that would still read as markup) within its length cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "engine/core/world.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "game/lobby/network_master_client.h"
#include "game/ui/server_list.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Plain(const std::string& s) {
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
  }
  return s.size() <= game::kMaxServerText && engine::StripRichText(s) == s;
}

struct Menu {
  Menu() {
    engine::GameObject* canvas = engine::ui::CreateCanvas(world, "CanvasMenu");
    container = engine::ui::CreatePanel(world, "ScrollServer", canvas);
    client = world.CreateObject("NetworkMasterClient")->AddComponent<game::NetworkMasterClient>();
    client->ScrollServer = container;
    world.Frame(0.02f);
  }
  engine::World world;
  engine::GameObject* container = nullptr;
  game::NetworkMasterClient* client = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Menu* menu = new Menu();  // one world for the whole run: building it is the slow part
  if (size == 0) return 0;
  std::span<const uint8_t> body(data + 1, size - 1);
  if (data[0] & 1) {
    menu->client->HandleAddressReply(body);
    Check(menu->client->myIpAddres.size() <= 64);
    return 0;
  }
  menu->client->HandleHostList(body);
  for (int i = 0; i < 3; ++i) menu->world.Frame(0.5f);  // past the list's one-second wait
  int n = game::ServerEntryCount(menu->container);
  Check(n <= game::NetworkMasterClient::kMaxHosts);
  for (int i = 0; i < n; ++i) {
    game::ButtonServer* e = game::ServerEntryAt(menu->container, i);
    Check(e != nullptr);
    Check(Plain(e->TextNameServer->text));
    Check(Plain(e->TextVersionServer->text));
    Check(Plain(e->ipServer));
  }
  return 0;
}
