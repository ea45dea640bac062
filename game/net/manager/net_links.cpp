#include "game/net/manager/net_links.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "game/character/player_controller.h"
#include "game/net/chat_game.h"
#include "game/net/manager/network_menager.h"
#include "game/net/sync_player.h"
#include "game/net/sync_player_hp.h"
#include "game/ui/localization.h"
#include "game/ui/ui_element.h"

namespace game {

namespace {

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
  engine::GameObject* root = panel ? panel : hud->gameObject();
  for (const auto& o : world.AllObjects()) {
    if (o->name() == "ButtonChat" && !o->destroyPending()) chat->ButtonChat = o.get();
  }
  engine::GameObject* text = FindUnder(root, "TextChat");
  if (!text) {
    engine::Text* t = engine::ui::CreateText(world, "TextChat", root, "", 16);
    engine::RectTransform* rt = engine::ui::Rect(t->gameObject());
    rt->anchorMin = engine::Vec2(0, 0);
    rt->anchorMax = engine::Vec2(1, 1);
    rt->sizeDelta = engine::Vec2(-280, -74);
    rt->anchoredPosition = engine::Vec2(-80, 27);
    t->alignment = engine::Text::Align::LowerLeft;
    text = t->gameObject();
  }
  chat->TextChat = text->GetComponent<engine::Text>();
  engine::GameObject* field = FindUnder(root, "InputFieldChat");
  if (!field) {
    engine::InputField* f = engine::ui::CreateInputField(world, "InputFieldChat", root, "...");
    engine::RectTransform* rt = engine::ui::Rect(f->gameObject());
    rt->anchorMin = engine::Vec2(0, 0);
    rt->anchorMax = engine::Vec2(1, 0);
    rt->pivot = engine::Vec2(0.5f, 0);
    rt->sizeDelta = engine::Vec2(-360, 44);
    rt->anchoredPosition = engine::Vec2(-170, 10);
    field = f->gameObject();
  }
  chat->inputFieldChat = field->GetComponent<engine::InputField>();
  if (engine::GameObject* send = FindUnder(root, "ButtonSend")) {
    if (auto* b = send->GetComponent<engine::Button>()) {
      engine::Ref<ChatGame> ref(chat);
      b->onClick.RemoveAllListeners();
      b->onClick.AddListener([ref] {
        if (ref) ref->SendMessagePlayer();
      });
    }
  }
}

void InstallNetLinks(engine::World& world, NetworkMenager& manager) {
  SyncPlayer::LatencySink = [](engine::World& w, int ms) {
    if (UI_element* hud = w.FindObjectOfType<UI_element>()) hud->Latency = ms;
  };
  SyncPlayer::HudHandOver = [](SyncPlayer& p) {
    if (UI_element* hud = p.world().FindObjectOfType<UI_element>()) {
      hud->SetLocalPlayer(p._PlayerController.Get(), p._SyncPlayerHP.Get());
    }
  };
  ChatGame::GreetingSource = [] { return Localization::textGreetingChat; };
  if (!manager.muteListener) manager.muteListener = [](engine::World&) { engine::AudioListener::SetVolume(0); };
  world.AddSceneLoadedListener([&world](int level) {
    if (level == 1) AttachChat(world);
  });
}

}  // namespace game
