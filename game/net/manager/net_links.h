#pragma once
// The ties between the networked player, the chat and the HUD, which live in modules that do not
// know each other: the local player hands its character and health to the HUD and writes the
// HUD's Latency; the chat sits on the HUD's object with its text area, input field and send
// button; a dedicated server mutes the listener. InstallNetLinks sets them up once per process.
namespace engine {
class World;
}

namespace game {

class NetworkMenager;

void InstallNetLinks(engine::World& world, NetworkMenager& manager);
// Puts a ChatGame on the HUD's object of the loaded map scene (no-op without a HUD or when one
// is there already), with the text area "TextChat" and the field "InputFieldChat" of the chat
// panel (built when the panel lacks them) and "ButtonSend" bound to the send action.
void AttachChat(engine::World& world);

}  // namespace game
