#pragma once
// The connection settings of the lobby protocol. Both ends of a connection must use the same
// channel list (the library refuses a mismatch), so the master server and every master client
// take them from here.
#include "engine/net/connection_config.h"

namespace game {

// Channel 0 reliable sequenced (every lobby message), channel 1 unreliable sequenced (unused);
// ping every 4000 ms, lost after 20000 ms unacknowledged, 10 connect attempts, 1470-byte packets,
// at most 500 connections on the master server.
inline engine::net::ConnectionConfig LobbyConnectionConfig() {
  engine::net::ConnectionConfig config;
  config.channels = {engine::net::QosType::ReliableSequenced, engine::net::QosType::UnreliableSequenced};
  config.pingTimeoutMs = 4000;
  config.disconnectTimeoutMs = 20000;
  config.connectAttempts = 10;
  config.packetSize = 1470;
  config.maxConnections = 500;
  return config;
}

// What the master server's liveness probe dials a game host with: the game's own channels
// (0 reliable sequenced, 1 unreliable, 2 reliable), so the host takes it for an ordinary
// connection, and the lobby's timeouts.
inline engine::net::ConnectionConfig ProbeConnectionConfig() {
  engine::net::ConnectionConfig config = LobbyConnectionConfig();
  config.channels = {engine::net::QosType::ReliableSequenced, engine::net::QosType::Unreliable,
                     engine::net::QosType::Reliable};
  config.maxConnections = 1;
  return config;
}

}  // namespace game
