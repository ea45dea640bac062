/*
 * Gives the map scene's HUD a chat component and wires it to widgets found by object name.
 * InstallNetLinks only sets hooks: AttachChat runs on each load of level 1, while the mute hook
 * waits in the manager until BindMap calls it for a server.
 */
#include "game/net/manager/net_links.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/net/chat_game.h"
#include "game/net/manager/network_menager.h"
#include "game/ui/ui_element.h"

namespace game {

namespace {

// Depth-first, testing the root before its children, so the first match in child order wins.
engine::GameObject* FindUnder(engine::GameObject* root, std::string_view name) {
  if (!root) return nullptr;
  if (root->name() == name) return root;
  engine::Transform& t = root->transform();
  for (int i = 0; i < t.childCount(); ++i) {
    if (engine::GameObject* hit = FindUnder(t.GetChild(i)->gameObject(), name)) return hit;
  }
  return nullptr;
}

}  // namespace

void AttachChat(engine::World& world) {
  UI_element* hud = world.FindObjectOfType<UI_element>(true);
  if (!hud || hud->gameObject()->GetComponent<ChatGame>()) return;
  auto* chat = hud->gameObject()->AddComponent<ChatGame>();
  chat->_UI_Element = hud;
  engine::GameObject* panel = hud->PanelChat.Get();
  // With no chat panel, the searches below widen to the whole HUD.
  engine::GameObject* root = panel ? panel : hud->gameObject();
  // Searches the whole world, not just the panel; without a break, the last live match wins.
  for (const auto& o : world.AllObjects()) {
    if (o->name() == "ButtonChat" && !o->destroyPending()) chat->ButtonChat = o.get();
  }
  // The HUD builds the chat's text area and input field (game/ui/hud_build.cpp).
  if (engine::GameObject* text = FindUnder(root, "TextChat")) chat->TextChat = text->GetComponent<engine::Text>();
  if (engine::GameObject* field = FindUnder(root, "InputFieldChat")) {
    chat->inputFieldChat = field->GetComponent<engine::InputField>();
  }
  if (engine::GameObject* send = FindUnder(root, "ButtonSend")) {
    if (auto* b = send->GetComponent<engine::Button>()) {
      // The click handler holds a Ref, so a click after the chat is destroyed does nothing.
      engine::Ref<ChatGame> ref(chat);
      b->onClick.RemoveAllListeners();
      b->onClick.AddListener([ref] {
        if (ref) ref->SendMessagePlayer();
      });
    }
  }
}

void InstallNetLinks(engine::World& world, NetworkMenager& manager) {
  // A mute hook that is already set is kept.
  if (!manager.muteListener) manager.muteListener = [](engine::World&) { engine::AudioListener::SetVolume(0); };
  world.AddSceneLoadedListener([&world](int level) {
    if (level == 1) AttachChat(world);
  });
}

}  // namespace game
