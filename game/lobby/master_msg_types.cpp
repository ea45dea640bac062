/*
 * Turns the lobby messages into bytes and back. The fields carry no names or tags, so each
 * Deserialize must read in the order in which its Serialize writes. Room and RegisterHostMessage
 * share one host layout through two helpers, so changing a helper changes both messages. Reads run
 * on after a failure, which the reader remembers until Ok() is asked at the end.
 */
#include "game/lobby/master_msg_types.h"

#include "engine/net/net_reader.h"
#include "engine/net/net_writer.h"

namespace game {
namespace {

using engine::net::NetReader;
using engine::net::NetWriter;

// The reader accepts any 16-bit count; the lobby, like the writer, refuses 32768 bytes or more.
std::string ReadLobbyString(NetReader& r) {
  std::string s = r.ReadString();
  if (s.size() > engine::net::kMaxStringBytes) {
    // Failing the reader makes the caller's r.Ok() reject the whole message; returning empty text
    // alone would pass an oversized name off as an empty one.
    r.Fail();
    return {};
  }
  return s;
}

bool WriteHostFields(NetWriter& w, const std::string& name, const std::string& address, int32_t port,
                     int32_t limit, int32_t current, const std::string& version) {
  bool ok = w.WriteString(name);
  // The write stands left of && so that it still runs after an earlier string failed, while ok
  // keeps that failure.
  ok = w.WriteString(address) && ok;
  w.WritePackedInt32(port);
  w.WritePackedInt32(limit);
  w.WritePackedInt32(current);
  ok = w.WriteString(version) && ok;
  return ok;
}

bool ReadHostFields(NetReader& r, std::string& name, std::string& address, int32_t& port,
                    int32_t& limit, int32_t& current, std::string& version) {
  name = ReadLobbyString(r);
  address = ReadLobbyString(r);
  port = r.ReadPackedInt32();
  limit = r.ReadPackedInt32();
  current = r.ReadPackedInt32();
  version = ReadLobbyString(r);
  // On false the output fields may already hold values from the reads before the failure.
  return r.Ok();
}

}  // namespace

bool MasterMsgTypes::Room::Serialize(NetWriter& w) const {
  return WriteHostFields(w, hostName, hostIPadres, hostPort, playerLimit, currentPlayer, buildVersion);
}

bool MasterMsgTypes::Room::Deserialize(NetReader& r) {
  return ReadHostFields(r, hostName, hostIPadres, hostPort, playerLimit, currentPlayer, buildVersion);
}

bool MasterMsgTypes::RegisterHostMessage::Serialize(NetWriter& w) const {
  return WriteHostFields(w, hostName, hostIPadres, hostPort, playerLimit, currentPlayer, buildVersion);
}

bool MasterMsgTypes::RegisterHostMessage::Deserialize(NetReader& r) {
  return ReadHostFields(r, hostName, hostIPadres, hostPort, playerLimit, currentPlayer, buildVersion);
}

bool MasterMsgTypes::UnregisterHostMessage::Serialize(NetWriter& w) const { return w.WriteString(gameName); }

bool MasterMsgTypes::UnregisterHostMessage::Deserialize(NetReader& r) {
  gameName = ReadLobbyString(r);
  return r.Ok();
}

bool MasterMsgTypes::RequestHostListMessage::Serialize(NetWriter& w) const {
  return w.WriteString(gameTypeName);
}

bool MasterMsgTypes::RequestHostListMessage::Deserialize(NetReader& r) {
  gameTypeName = ReadLobbyString(r);
  return r.Ok();
}

bool MasterMsgTypes::CurrentPlayerHostMessage::Serialize(NetWriter& w) const {
  w.WritePackedInt32(port);
  w.WritePackedInt32(currentPlayer);
  return true;
}

bool MasterMsgTypes::CurrentPlayerHostMessage::Deserialize(NetReader& r) {
  port = r.ReadPackedInt32();
  currentPlayer = r.ReadPackedInt32();
  return r.Ok();
}

bool MasterMsgTypes::TextRequestForIpAddes::Serialize(NetWriter& w) const { return w.WriteString(message); }

bool MasterMsgTypes::TextRequestForIpAddes::Deserialize(NetReader& r) {
  message = ReadLobbyString(r);
  return r.Ok();
}

bool MasterMsgTypes::ListOfHostsMessage::Serialize(NetWriter& w) const {
  // The count travels in 16 bits: 65536 hosts would be cast to 0, so such a list is refused before
  // a byte is written.
  if (hosts.size() > 0xFFFF) return false;
  w.WriteUInt16(static_cast<uint16_t>(hosts.size()));
  bool ok = true;
  for (const Room& room : hosts) ok = room.Serialize(w) && ok;
  return ok;
}

bool MasterMsgTypes::ListOfHostsMessage::Deserialize(NetReader& r) {
  // Clearing first keeps a reused message from showing its old hosts when the count cannot be
  // read.
  hosts.clear();
  // The count is checked against the bytes left before anything is allocated for it.
  uint16_t count = r.ReadCount(Room::kMinBytes);
  if (!r.Ok()) return false;
  hosts.resize(count);
  for (Room& room : hosts) {
    if (!room.Deserialize(r)) {
      // One bad room drops the whole list: if the third of five fails, the two already read go
      // too.
      hosts.clear();
      return false;
    }
  }
  return true;
}

}  // namespace game
