#pragma once
// The ties between the networked game and the HUD: the chat sits on the HUD's object with the text
// area, input field and send button the HUD built; a dedicated server mutes the listener.
// InstallNetLinks sets them up once per world. (The local player hands its character to the HUD
// and writes its Latency itself, through InterfaceLinks.)
namespace engine {
class World;
}

namespace game {

class NetworkMenager;

void InstallNetLinks(engine::World& world, NetworkMenager& manager);
// Puts a ChatGame on the HUD's object of the loaded map scene (no-op without a HUD or when one
// is there already), with the text area "TextChat" and the field "InputFieldChat" of the chat
// panel and "ButtonSend" bound to the send action.
void AttachChat(engine::World& world);

}  // namespace game
