// The lobby records' bytes on the wire, and how their decoders treat bad input.
#include "game/lobby/master_msg_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/net_reader.h"
#include "engine/net/net_writer.h"

namespace game {
namespace {

using engine::net::NetReader;
using engine::net::NetWriter;
using Bytes = std::vector<uint8_t>;
using M = MasterMsgTypes;

// A refused write is reported here and the bytes so far are still returned. EXPECT is needed
// because gtest's ASSERT works only in functions that return void.
template <typename Record>
Bytes Encode(const Record& r) {
  NetWriter w;
  EXPECT_TRUE(r.Serialize(w));
  return Bytes(w.Data().begin(), w.Data().end());
}

template <typename Record>
bool Decode(const Bytes& bytes, Record& out) {
  NetReader r(bytes);
  return out.Deserialize(r);
}

// Both ends of a connection must agree on these numbers, so renumbering an id breaks peers built
// with the old one.
TEST(MasterMsgTypes, IdsAreTheLobbyProtocolIds) {
  EXPECT_EQ(M::RegisterHostId, 150);
  EXPECT_EQ(M::UnregisterHostId, 151);
  EXPECT_EQ(M::RequestListOfHostsId, 152);
  EXPECT_EQ(M::CurrentPlayerHostId, 153);
  EXPECT_EQ(M::AddressRequest, 154);
  EXPECT_EQ(M::ListOfHostsId, 162);
  EXPECT_EQ(M::MessageIpAdder, 163);
  EXPECT_EQ(static_cast<int>(M::NetworkMasterServerEvent::RegistrationFailedGameName), 0);
  EXPECT_EQ(static_cast<int>(M::NetworkMasterServerEvent::HostListReceived), 5);
}

// expected may be written out by hand or be another Encode result, as in the case that compares
// two record types.
struct BytesCase {
  const char* what;
  Bytes actual;
  Bytes expected;
};

// Strings are a 16-bit byte count, low byte first, then the bytes. Numbers up to 240 take one
// byte. Up to 2287, v - 240 is split over a lead byte from 241 and a second byte: 2287 gives 2047
// = 7 * 256 + 255, so 248, 255. Up to 67823 the lead is 249, then v - 2288 high byte first: 7777
// gives 5489, so 21, 113. From 67824 the lead is 250 with three bytes, low byte first. An empty
// room is nine zeros: three 2-byte counts and three 1-byte numbers.
TEST(MasterMsgTypes, RecordBytes) {
  M::Room room{"A", "127.0.0.2", 7777, 50, 3, "1.4"};
  const BytesCase cases[] = {
      {"empty host list", Encode(M::ListOfHostsMessage{}), {0, 0}},
      {"room fields in order",
       Encode(room),
       {1, 0, 'A', 9, 0, '1', '2', '7', '.', '0', '.', '0', '.', '2', 249, (7777 - 2288) >> 8, (7777 - 2288) & 255,
        50, 3, 3, 0, '1', '.', '4'}},
      {"room with missing strings", Encode(M::Room{}), {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"player count 240 is one byte", Encode(M::CurrentPlayerHostMessage{1, 240}), {1, 240}},
      {"player count 241 is two bytes", Encode(M::CurrentPlayerHostMessage{1, 241}), {1, 241, 1}},
      {"2287 is the largest two-byte value", Encode(M::CurrentPlayerHostMessage{2287, 0}), {248, 255, 0}},
      {"2288 takes three bytes", Encode(M::CurrentPlayerHostMessage{2288, 0}), {249, 0, 0, 0}},
      {"below 2^24 takes four bytes", Encode(M::CurrentPlayerHostMessage{67824, 0}), {250, 0xF0, 0x08, 0x01, 0}},
      {"a negative value is its 32-bit pattern", Encode(M::CurrentPlayerHostMessage{-1, 0}),
       {251, 255, 255, 255, 255, 0}},
      {"inquiry text", Encode(M::TextRequestForIpAddes{"getIp"}), {5, 0, 'g', 'e', 't', 'I', 'p'}},
      {"unregistration name", Encode(M::UnregisterHostMessage{"x"}), {1, 0, 'x'}},
      {"list request type", Encode(M::RequestHostListMessage{"hostList"}),
       {8, 0, 'h', 'o', 's', 't', 'L', 'i', 's', 't'}},
      {"list of one room is count then the room", Encode(M::ListOfHostsMessage{{room}}),
       [&] {
         Bytes b{1, 0};
         Bytes r = Encode(room);
         b.insert(b.end(), r.begin(), r.end());
         return b;
       }()},
      {"host definition equals registration",
       Encode(M::MsgHostDefinition{room}),
       Encode(M::RegisterHostMessage{"A", "127.0.0.2", 7777, 50, 3, "1.4"})},
  };
  for (const BytesCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(MasterMsgTypes, EmptyListReadsBackAsEmptyArray) {
  M::ListOfHostsMessage list;
  // Old rooms in the target show that decoding replaces the list and does not append to it.
  list.hosts.resize(3);  // whatever was there before
  ASSERT_TRUE(Decode(Bytes{0, 0}, list));
  EXPECT_TRUE(list.hosts.empty());
}

TEST(MasterMsgTypes, MissingNameReadsBackEmpty) {
  M::Room room{"", "127.0.0.1", 23, 50, 0, ""};
  // Every field starts with a wrong value, so one that the decoder skipped, such as an empty name,
  // would show up in the comparison.
  M::Room back{"stale", "x", 1, 1, 1, "x"};
  ASSERT_TRUE(Decode(Encode(room), back));
  EXPECT_EQ(back, room);
  EXPECT_EQ(back.hostName, "");
}

// The two types share one wire form: what is sent as a host definition is read as a registration,
// so a change of field order in one must be made in the other.
TEST(MasterMsgTypes, HostDefinitionDecodesAsRegistration) {
  M::MsgHostDefinition def{{"Dedicated", "127.0.0.3", 23, 0, 7, "1.5"}};
  M::RegisterHostMessage reg;
  ASSERT_TRUE(Decode(Encode(def), reg));
  EXPECT_EQ(reg.ToRoom(), def.hosts);
}

TEST(MasterMsgTypes, RoundTripsEveryRecord) {
  M::ListOfHostsMessage list{{{"Москва", "127.0.0.1", 65535, 50, 49, "2.0"}, {"b", "127.0.0.9", 0, 0, 0, ""}}};
  M::ListOfHostsMessage listBack;
  ASSERT_TRUE(Decode(Encode(list), listBack));
  EXPECT_EQ(listBack.hosts, list.hosts);

  M::CurrentPlayerHostMessage count{7777, 2288}, countBack;
  ASSERT_TRUE(Decode(Encode(count), countBack));
  EXPECT_EQ(countBack.port, 7777);
  EXPECT_EQ(countBack.currentPlayer, 2288);

  // The lowest int is written as a subtraction because 2147483648 does not fit an int, so its
  // negation would have a wider type.
  M::CurrentPlayerHostMessage negative{-5, -2147483647 - 1}, negativeBack;
  ASSERT_TRUE(Decode(Encode(negative), negativeBack));
  EXPECT_EQ(negativeBack.port, -5);
  EXPECT_EQ(negativeBack.currentPlayer, -2147483647 - 1);
}

// Tests both sides of the limit: 32767 bytes are written, 32768 are refused.
TEST(MasterMsgTypes, WriterRefusesLongStrings) {
  M::TextRequestForIpAddes text{std::string(32768, 'a')};
  NetWriter w;
  EXPECT_FALSE(text.Serialize(w));
  M::TextRequestForIpAddes longest{std::string(32767, 'a')};
  NetWriter w2;
  EXPECT_TRUE(longest.Serialize(w2));
}

// Bytes of a string with a 16-bit count that the writer would never produce.
Bytes RawString(size_t n) {
  // Low byte first: 32768 becomes 0, 128. The count has 16 bits, so n must stay at or below 65535.
  Bytes b{static_cast<uint8_t>(n & 255), static_cast<uint8_t>(n >> 8)};
  b.insert(b.end(), n, 'a');
  return b;
}

struct BadCase {
  const char* what;
  Bytes bytes;
};

TEST(MasterMsgTypes, DecodersRejectMalformedInput) {
  Bytes room = Encode(M::Room{"A", "127.0.0.1", 7777, 50, 3, "1.4"});
  // Drops the last character of the version, whose count still says 3.
  Bytes truncatedRoom(room.begin(), room.end() - 1);
  // Announces two rooms and carries one.
  Bytes listTooLong{2, 0};
  listTooLong.insert(listTooLong.end(), room.begin(), room.end());
  // Announces 65535 rooms; the nine zeros after the count are exactly one empty room.
  Bytes hugeCount{0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Bytes longName = RawString(32768);
  Bytes longRoom = longName;
  // The first three bytes are the name's count and its single character. What follows is valid, so
  // only the length of the name can cause the refusal.
  longRoom.insert(longRoom.end(), room.begin() + 3, room.end());  // the rest of a room after its name
  // 0xC3 opens a two-byte character, but 0x28 is not a continuation byte.
  Bytes badUtf8{2, 0, 0xC3, 0x28};

  // In the last case two empty strings use up four bytes, so 252 stands where the port's lead byte
  // belongs.
  const BadCase registrations[] = {
      {"empty", {}},
      {"truncated", truncatedRoom},
      {"string count beyond the message", {9, 0, 'a'}},
      {"name of 32768 bytes", longRoom},
      {"invalid UTF-8", badUtf8},
      {"unknown packed lead byte", {0, 0, 0, 0, 252}},
  };
  for (const BadCase& c : registrations) {
    M::RegisterHostMessage reg;
    EXPECT_FALSE(Decode(c.bytes, reg)) << c.what;
  }

  const BadCase lists[] = {
      {"count without rooms", {1, 0}},
      {"count beyond the message", listTooLong},
      {"huge count", hugeCount},
      {"one byte", {0}},
  };
  for (const BadCase& c : lists) {
    M::ListOfHostsMessage list;
    EXPECT_FALSE(Decode(c.bytes, list)) << c.what;
    // A failed decode must not leave partial results, even when the first room was readable as in
    // listTooLong.
    EXPECT_TRUE(list.hosts.empty()) << c.what;
  }

  M::TextRequestForIpAddes text;
  EXPECT_FALSE(Decode(longName, text));
  M::CurrentPlayerHostMessage count;
  // Lead byte 250 calls for three more bytes and only one follows.
  EXPECT_FALSE(Decode(Bytes{250, 1}, count));
}

// The reader's limit matches the writer's: 32767 bytes pass here, while 32768 are rejected above.
TEST(MasterMsgTypes, LongestStringIsAccepted) {
  M::TextRequestForIpAddes text;
  ASSERT_TRUE(Decode(RawString(32767), text));
  EXPECT_EQ(text.message.size(), 32767u);
}

}  // namespace
}  // namespace game
