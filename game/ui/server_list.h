#pragma once
// The menu's server list, shared by both lists that fill it: the lobby's host list
// (game/lobby) and the web service's server list (game/online). One entry per server, each a
// `ButtonSelectServer` copy under the container `ScrollServer`, carrying a ButtonServer.
//
// Contract:
// - MakeServerEntry builds entry number `index` from the template under the container, fills
//   its ButtonServer and labels (name, "cur/limit", version) and binds its button to `onClick`.
//   Texts from the network are shown plain: markup and control characters are removed
//   (CleanServerText), and cut to kMaxServerText bytes.
// - ClearServerEntries destroys every entry of the container (at the end of the frame) and makes
//   the container forget them at once, so entries made in the same frame count from 0.
// - FitServerContainer sets the container's height to its entries' heights plus kEntryGap units
//   between neighbours; its width is kept.
// - SelectServerEntry is a tap on entry `index` (child `index` of the container): an entry with
//   room (curentPlayer below maxPlayer) becomes the network manager's chosen server, its name
//   shows in the menu's TextServerAddresAndPort, the start button shows and the entry is
//   highlighted (and no other). A full entry hides the start button and changes nothing else.
//   Returns true when the entry was chosen.
// - ShowUpdateNotice appends " V (app)" to the menu's TextUpdateInfo unless the text already
//   carries it (so repeated showings append once), and shows PanelUpdateGame.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
class World;
}  // namespace engine

namespace game {

class MenuUI;

// One list entry: what the player sees and what a tap hands to the network manager.
class ButtonServer : public engine::Component {
 public:
  engine::Ref<engine::Text> TextNameServer;
  engine::Ref<engine::Text> TextPlayerServer;
  engine::Ref<engine::Text> TextVersionServer;
  engine::Ref<engine::Image> Background;  // tinted while the entry is the chosen one
  std::string ipServer;
  int portServer = 0;
  int curentPlayer = 0;
  int maxPlayer = 0;
  std::string ActualBuildVersion;
  bool selected = false;

  bool HasRoom() const { return curentPlayer < maxPlayer; }
  void SetSelected(bool on);
};

// The network manager as the server lists see it. NetworkMenager (game/net) implements it; the
// lists find it on the scene object "NetMenager".
class ServerListTarget {
 public:
  virtual ~ServerListTarget() = default;
  // A joinable entry was tapped: the start button now joins this server.
  virtual void ChooseServer(const std::string& address, int port, const std::string& buildVersion) = 0;
  // This instance as a host (read by a dedicated server's self-registration).
  virtual bool IsDedicatedServer() const = 0;
  virtual bool IsHosting() const = 0;  // its game server is listening
  virtual int HostPort() const = 0;
  virtual int CurrentPlayers() const = 0;
  virtual int PlayerLimit() const = 0;
};
ServerListTarget* FindServerListTarget(engine::World& world);

// What one entry shows.
struct ServerEntryValues {
  std::string name;
  std::string address;
  int port = 0;
  int currentPlayers = 0;
  int playerLimit = 0;
  std::string buildVersion;
};

// Builds one blank entry under `container`; the lists keep one as their `ButtonSelectServer`.
using ServerEntryTemplate = std::function<ButtonServer*(engine::World&, engine::GameObject* container)>;
ButtonServer* BuildServerEntry(engine::World& world, engine::GameObject* container);

inline constexpr float kEntryHeight = 44;
inline constexpr float kEntryGap = 5;
inline constexpr size_t kMaxServerText = 64;  // bytes of a name, address or version shown

ButtonServer* MakeServerEntry(engine::World& world, engine::GameObject* container, const ServerEntryTemplate& tmpl,
                              int index, const ServerEntryValues& values, std::function<void()> onClick);
void ClearServerEntries(engine::GameObject* container);
ButtonServer* ServerEntryAt(engine::GameObject* container, int index);
int ServerEntryCount(engine::GameObject* container);
void FitServerContainer(engine::GameObject* container);
bool SelectServerEntry(engine::World& world, engine::GameObject* container, int index);
void ShowUpdateNotice(MenuUI& menu, std::string_view serverVersion, std::string_view appVersion);
MenuUI* FindMenuUI(engine::World& world);

// Text from the network as a label may show it: rich-text tags and control characters removed,
// invalid UTF-8 replaced by '?', at most `maxBytes` bytes (cut on a character boundary).
std::string CleanServerText(std::string_view text, size_t maxBytes = kMaxServerText);

}  // namespace game
