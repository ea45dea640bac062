#pragma once
// MasterMsgTypes: the lobby protocol between master clients and the master server, in one holder.
//
// Contract:
// - Each message is a raw library message: a 16-bit type id (the constants below) and one record
//   serialised with NetWriter, sent on channel 0 (reliable sequenced) of the lobby connection.
// - Every int travels in the packed unsigned form (a negative value as its 32-bit pattern), every
//   string as a 16-bit byte count and UTF-8, the host array as a 16-bit count and that many Rooms.
//   A missing string or array is written as count 0 and reads back as "" / an empty array.
// - Serialize() writes the fields in wire order. It returns false when a string is 32768 bytes or
//   more (the writer refuses it) and the body is then not to be sent.
// - Deserialize() reads the fields in wire order and returns false for a truncated record, a count
//   beyond the message, invalid UTF-8 or a string of 32768 bytes or more; the record's fields are
//   then unspecified and the message is to be dropped. Bytes after the record are not read.
// - MsgHostDefinition and RegisterHostMessage with the same six values have identical bytes, so the
//   server decodes either as a RegisterHostMessage.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::net {
class NetWriter;
class NetReader;
}  // namespace engine::net

namespace game {

struct MasterMsgTypes {
  static constexpr uint16_t RegisterHostId = 150;        // client -> master
  static constexpr uint16_t UnregisterHostId = 151;      // client -> master
  static constexpr uint16_t RequestListOfHostsId = 152;  // client -> master
  static constexpr uint16_t CurrentPlayerHostId = 153;   // client -> master
  static constexpr uint16_t AddressRequest = 154;        // master -> client: the address reply
  static constexpr uint16_t ListOfHostsId = 162;         // master -> client
  static constexpr uint16_t MessageIpAdder = 163;        // client -> master: the "getIp" inquiry

  // Outcomes the master client reports to itself; only HostListReceived is ever raised.
  enum class NetworkMasterServerEvent {
    RegistrationFailedGameName = 0,
    RegistrationFailedGameType = 1,
    RegistrationFailedNoServer = 2,
    RegistrationSucceeded = 3,
    UnregistrationSucceeded = 4,
    HostListReceived = 5,
  };

  // The host record the master server stores and lists.
  struct Room {
    std::string hostName;
    std::string hostIPadres;
    int32_t hostPort = 0;
    int32_t playerLimit = 0;
    int32_t currentPlayer = 0;
    std::string buildVersion;

    // The fewest bytes one Room takes on the wire: three empty strings and three one-byte ints.
    static constexpr size_t kMinBytes = 3 * 2 + 3 * 1;

    bool Serialize(engine::net::NetWriter& w) const;
    bool Deserialize(engine::net::NetReader& r);
    bool operator==(const Room&) const = default;
  };

  struct RegisterHostMessage {
    std::string hostName;
    std::string hostIPadres;
    int32_t hostPort = 0;
    int32_t playerLimit = 0;
    int32_t currentPlayer = 0;
    std::string buildVersion;

    Room ToRoom() const { return {hostName, hostIPadres, hostPort, playerLimit, currentPlayer, buildVersion}; }
    bool Serialize(engine::net::NetWriter& w) const;
    bool Deserialize(engine::net::NetReader& r);
  };

  struct MsgHostDefinition {
    Room hosts;

    bool Serialize(engine::net::NetWriter& w) const { return hosts.Serialize(w); }
    bool Deserialize(engine::net::NetReader& r) { return hosts.Deserialize(r); }
  };

  struct UnregisterHostMessage {
    std::string gameName;

    bool Serialize(engine::net::NetWriter& w) const;
    bool Deserialize(engine::net::NetReader& r);
  };

  struct RequestHostListMessage {
    std::string gameTypeName;

    bool Serialize(engine::net::NetWriter& w) const;
    bool Deserialize(engine::net::NetReader& r);
  };

  struct CurrentPlayerHostMessage {
    int32_t port = 0;
    int32_t currentPlayer = 0;

    bool Serialize(engine::net::NetWriter& w) const;
    bool Deserialize(engine::net::NetReader& r);
  };

  struct TextRequestForIpAddes {
    std::string message;

    bool Serialize(engine::net::NetWriter& w) const;
    bool Deserialize(engine::net::NetReader& r);
  };

  struct ListOfHostsMessage {
    std::vector<Room> hosts;

    // At most 65535 hosts fit the 16-bit count; more make Serialize() return false.
    bool Serialize(engine::net::NetWriter& w) const;
    bool Deserialize(engine::net::NetReader& r);
  };

  // The text of the address inquiry; any other text, even in another letter case, gets no reply.
  static constexpr const char* kInquiryText = "getIp";
  // The list request's gameTypeName as the master client sends it (the server does not read it).
  static constexpr const char* kHostListTypeName = "hostList";
};

}  // namespace game
