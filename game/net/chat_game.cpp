#include "game/net/chat_game.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/net/sync_player.h"
#include "game/ui/localization.h"

namespace game {

void ChatGame::Start() {
  // Set to the current time so that the first Update searches at once.
  timeSearchScript = world().time().time;
  if (TextChat) TextChat->text.clear();
  shown_.clear();
  std::string greeting = greetingText;
  if (greeting.empty()) greeting = LocalizedTexts::Of(world()).textGreetingChat;
  AddMessagePlayer("Server", greeting);
}

void ChatGame::Update() {
  if (_syncPlayer) return;
  if (world().time().time < timeSearchScript) return;
  timeSearchScript = world().time().time + 1;
  // Only a process with a client of its own has a local player: a dedicated server, which would
  // scan every component once a second for nothing, never has one.
  const auto* net = world().GetSystem<engine::net::NetSystem>();
  if (!net || !net->ClientActive()) return;
  FindLocalPlayer();
}

void ChatGame::FindLocalPlayer() {
  // The local player is the networked player whose character this device drives (the one it
  // handed to the HUD).
  for (SyncPlayer* p : world().FindObjectsOfType<SyncPlayer>()) {
    if (p->isLocalPlayer()) {
      _syncPlayer = p;
      return;
    }
  }
}

void ChatGame::SendMessagePlayer() {
  if (!inputFieldChat || inputFieldChat->text().empty() || !_syncPlayer) return;
  _syncPlayer->SendMessagePlayer(inputFieldChat->text());
  inputFieldChat->SetText("");
}

void ChatGame::AddMessagePlayer(const std::string& namePlayer, const std::string& messagePlayer) {
  ListNamePlayer.push_back(namePlayer);
  ListMessagePlayer.push_back(messagePlayer);
  const size_t limit = server ? kServerLines : kClientLines;
  // One line is added per call, so removing one is enough to hold the limit. Both lists must lose
  // the same index, or names and texts would no longer match.
  if (ListNamePlayer.size() > limit) {
    ListNamePlayer.erase(ListNamePlayer.begin());
    ListMessagePlayer.erase(ListMessagePlayer.begin());
  }
  Redraw();
}

void ChatGame::Redraw() {
  // Until the player is known no line counts as own, even one with an empty name. Finding the
  // player does not redraw, so highlighting starts with the next added line.
  const bool known = static_cast<bool>(_syncPlayer);
  const std::string own = known ? _syncPlayer->SyncPlayerName.value() : std::string();
  bool ownSeen = false;
  std::string out;
  for (size_t i = 0; i < ListNamePlayer.size(); ++i) {
    if (i > 0) out += '\n';
    if (known && ListNamePlayer[i] == own) {
      out += "<color=yellow> " + ListNamePlayer[i] + ": </color>" + ListMessagePlayer[i];
      ownSeen = true;
    } else {
      out += ListNamePlayer[i] + ": " + ListMessagePlayer[i];
    }
  }
  shown_ = out;
  if (TextChat) TextChat->text = out;
  // Looks at the held lines only, so the cue returns once the player's last own line has been
  // dropped.
  if (!ownSeen && ButtonChat) {
    ButtonChat->SetActive(false);
    ButtonChat->SetActive(true);
    ++cueCount;
  }
}

}  // namespace game
