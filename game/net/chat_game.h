#pragma once
// ChatGame: the in-game chat. It sits on the HUD's object in the map scene of every process,
// keeps the lines (sender name, text), shows them in TextChat with the local player's own lines
// highlighted, and sends what the player types through the local player's SyncPlayer (command
// CmdSendMessage); the server relays each line to every client (RpcSend) and keeps it too.
//
// Contract:
// - Start empties the text area and adds the greeting, sender "Server", text `greetingText`.
// - Until the local player is found, it looks for it once a second.
// - SendMessagePlayer() sends only a non-empty field and only once the local player is known,
//   then empties the field.
// - AddMessagePlayer appends a line, removes the oldest one when more than 18 (on a process that
//   has relayed a line as server) or 200 lines are held, and redraws: own lines (sender equal to
//   the local player's SyncPlayerName) as "<color=yellow> " + name + ": </color>" + text, others
//   as name + ": " + text, one per line. While no listed line is the player's own, every new
//   line switches ButtonChat off and on again (the attention cue).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class GameObject;
class InputField;
class Text;
}  // namespace engine

namespace game {

class SyncPlayer;

class ChatGame : public engine::Component {
 public:
  static constexpr size_t kServerLines = 18;
  static constexpr size_t kClientLines = 200;

  // --- scene elements ---
  engine::Ref<engine::GameObject> ButtonChat;
  engine::Ref<engine::Text> TextChat;
  engine::Ref<engine::InputField> inputFieldChat;
  engine::Ref<engine::Component> _UI_Element;  // the HUD on the same object, when present
  // The greeting; left empty, the world's localised textGreetingChat is used.
  std::string greetingText;

  // --- state ---
  double timeSearchScript = 0;
  std::vector<std::string> ListNamePlayer;
  std::vector<std::string> ListMessagePlayer;
  bool server = false;
  engine::Ref<SyncPlayer> _syncPlayer;
  int cueCount = 0;  // how often the chat button was flashed (read by dumps and tests)

  void SendMessagePlayer();
  void AddMessagePlayer(const std::string& namePlayer, const std::string& messagePlayer);
  // The text area's content as last drawn (also without a text area).
  const std::string& Shown() const { return shown_; }

  void Start() override;
  void Update() override;

 private:
  void FindLocalPlayer();
  void Redraw();
  std::string shown_;
};

}  // namespace game
