// The host liveness probe of NetworkMasterServer: one connection at a time to a registered host's
// game port. A host that answers is marked active; one that does not, and has not answered in
// this round, leaves the list.
#include <arpa/inet.h>

#include <string>

#include "engine/core/log.h"
#include "engine/net/message.h"
#include "engine/net/net_client.h"
#include "engine/net/net_message.h"
#include "game/lobby/lobby_config.h"
#include "game/lobby/network_master_server.h"

namespace game {

bool IsNumericIPv4(std::string_view address) {
  if (address.empty() || address.size() > 15) return false;
  std::string text(address);
  in_addr parsed{};
  return inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

engine::net::ConnectionConfig NetworkMasterServer::ProbeConfig() { return ProbeConnectionConfig(); }

void NetworkMasterServer::CheckHosts(float deltaTime) {
  if (timerCheckHost > 0) {
    timerCheckHost -= deltaTime;
    if (timerCheckHost <= 0) {
      // A new round: whatever the last round left in flight no longer counts.
      CancelProbe();
      idHost = 0;
      checkHostConnect = true;
      for (dataHost& e : hostList) e.activeConnect = false;
    }
    return;
  }
  if (!checkHostConnect || hostList.empty() || idHost >= static_cast<int>(hostList.size())) return;
  size_t index = static_cast<size_t>(idHost);
  checkHostConnect = false;
  ++idHost;
  if (idHost >= static_cast<int>(hostList.size())) timerCheckHost = hostCheckInterval;
  StartProbe(index);
}

void NetworkMasterServer::StartProbe(size_t index) {
  const dataHost& entry = hostList[index];
  probeSerial_ = entry.serial;
  probeOutcome_ = ProbeOutcome::Pending;
  const std::string& address = entry.host.hostIPadres;
  int port = entry.host.hostPort;
  if (!IsNumericIPv4(address) || port < 1 || port > 65535) {
    engine::log::Warning("Host \"" + entry.host.hostName + "\" registered an address the probe cannot dial (" +
                         address + ":" + std::to_string(port) + "): counted as not answering");
    FinishProbe(ProbeOutcome::Failed);
    return;
  }
  probe_ = std::make_unique<engine::net::NetClient>();
  probe_->RegisterHandler(engine::net::msg::Connected,
                          [this](engine::net::NetMessage&) { probeOutcome_ = ProbeOutcome::Answered; });
  auto failed = [this](engine::net::NetMessage&) {
    if (probeOutcome_ != ProbeOutcome::Pending) return;
    // A refusal is an answer: a full game server, one that speaks another protocol version or
    // one that bans this address is still there. Only silence (or a dead socket) counts against
    // the host.
    auto reason = probe_->LastReason();
    bool answered = reason == engine::net::DisconnectReason::ServerFull ||
                    reason == engine::net::DisconnectReason::BadProtocol ||
                    reason == engine::net::DisconnectReason::Banned;
    probeOutcome_ = answered ? ProbeOutcome::Answered : ProbeOutcome::Failed;
  };
  probe_->RegisterHandler(engine::net::msg::Disconnected, failed);
  probe_->RegisterHandler(engine::net::msg::Error, failed);
  if (!probe_->Connect(address, static_cast<uint16_t>(port), ProbeConfig())) FinishProbe(ProbeOutcome::Failed);
}

void NetworkMasterServer::ServiceProbe() {
  if (!probe_) return;
  probe_->Update();
  if (probeOutcome_ != ProbeOutcome::Pending) FinishProbe(probeOutcome_);
}

void NetworkMasterServer::FinishProbe(ProbeOutcome outcome) {
  for (size_t i = 0; i < hostList.size(); ++i) {
    if (hostList[i].serial != probeSerial_) continue;
    if (outcome == ProbeOutcome::Answered) {
      hostList[i].activeConnect = true;
    } else if (!hostList[i].activeConnect) {
      RemoveEntryAt(i);
      checkHost = true;
    }
    break;
  }
  // Disconnect() sends the goodbye at once, so the host does not wait out a timeout.
  if (probe_) {
    probe_->Disconnect();
    probe_.reset();
  }
  probeSerial_ = 0;
  checkHostConnect = true;
}

void NetworkMasterServer::CancelProbe() {
  if (probe_) {
    probe_->Disconnect();
    probe_.reset();
  }
  probeSerial_ = 0;
}

}  // namespace game
