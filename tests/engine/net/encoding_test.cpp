/*
 * Pins down the byte formats of NetWriter and NetReader, and the framing that joins messages into
 * a packet. Most tests write values, compare the bytes with a literal list and read them back,
 * while the tables hand malformed bytes straight to a reader. A reader that has met bad input
 * stays failed and gives zeros or empty strings from then on, so Ok can be checked after a run of
 * reads. On the framing side, a refused message or packet leaves the output empty in these tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/message.h"
#include "engine/net/net_reader.h"
#include "engine/net/net_writer.h"

using namespace engine::net;

namespace {

std::vector<uint8_t> Bytes(const NetWriter& w) { return {w.Data().begin(), w.Data().end()}; }

struct PackedCase {
  uint32_t value;
  std::vector<uint8_t> bytes;
};

class PackedTable : public ::testing::TestWithParam<PackedCase> {};

TEST_P(PackedTable, EncodesToTheseBytesAndBack) {
  const PackedCase& c = GetParam();
  NetWriter w;
  w.WritePackedUInt32(c.value);
  EXPECT_EQ(Bytes(w), c.bytes);
  // PackedSize has to agree with the writer in each form, as it gives the size without writing.
  EXPECT_EQ(PackedSize(c.value), c.bytes.size());
  NetReader r(w.Data());
  EXPECT_EQ(r.ReadPackedUInt32(), c.value);
  EXPECT_TRUE(r.Ok());
  EXPECT_TRUE(r.AtEnd());
}

// The first byte picks the form. Up to 240 it is the value itself. From 241 to 248 the value is
// 240 + 256 * (first - 241) + second, so {248, 255} is 240 + 1792 + 255 = 2287. After 249 comes a
// two-byte number added to 2288, so the largest is 2288 + 65535 = 67823. After 250 and 251 come
// three or four plain bytes, lowest first. The cases sit on both sides of each change of form.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, PackedTable,
    ::testing::Values(PackedCase{0, {0}}, PackedCase{240, {240}}, PackedCase{241, {241, 1}},
                      PackedCase{2287, {248, 255}}, PackedCase{2288, {249, 0, 0}},
                      PackedCase{67823, {249, 255, 255}}, PackedCase{67824, {250, 0xF0, 0x08, 0x01}},
                      PackedCase{0xFFFFFF, {250, 0xFF, 0xFF, 0xFF}},
                      PackedCase{0x1000000, {251, 0, 0, 0, 1}},
                      PackedCase{4294967196u, {251, 0x9C, 0xFF, 0xFF, 0xFF}},
                      PackedCase{0xFFFFFFFF, {251, 0xFF, 0xFF, 0xFF, 0xFF}}),
    [](const auto& info) { return "Value" + std::to_string(info.param.value); });

TEST(Encoding, NegativeInt32TravelsAsItsUnsignedPatternInFiveBytes) {
  NetWriter w;
  w.WritePackedInt32(-100);
  NetWriter expected;
  // 2^32 - 100 = 4294967196, which needs the longest form, so even small negative numbers cost
  // five bytes.
  expected.WritePackedUInt32(4294967196u);
  EXPECT_EQ(Bytes(w), Bytes(expected));
  EXPECT_EQ(w.Size(), 5u);
  NetReader r(w.Data());
  EXPECT_EQ(r.ReadPackedInt32(), -100);
  EXPECT_TRUE(r.Ok());
}

TEST(Encoding, FixedWidthFieldsAreLittleEndian) {
  NetWriter w;
  w.WriteUInt16(0x1234);
  w.WriteFloat(1.0f);  // 0x3F800000
  w.WriteBool(true);
  w.WriteBool(false);
  EXPECT_EQ(Bytes(w), (std::vector<uint8_t>{0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 1, 0}));
}

TEST(Encoding, VectorsAndRotationsRoundTripInXyzwOrder) {
  NetWriter w;
  w.WriteVector3({1.5f, -2.0f, 3.25f});
  glm::quat q(0.5f, 0.1f, 0.2f, 0.3f);  // glm takes w first
  w.WriteQuaternion(q);
  // Three floats and four floats: 12 + 16 bytes.
  ASSERT_EQ(w.Size(), 28u);
  NetReader r(w.Data());
  EXPECT_EQ(r.ReadVector3(), glm::vec3(1.5f, -2.0f, 3.25f));
  // A second reader over the first float of the rotation, which leaves the position of r
  // untouched.
  NetReader first(w.Data().subspan(12, 4));
  EXPECT_FLOAT_EQ(first.ReadFloat(), 0.1f);  // x leads on the wire
  glm::quat back = r.ReadQuaternion();
  EXPECT_EQ(back.x, q.x);
  EXPECT_EQ(back.w, q.w);
  EXPECT_TRUE(r.AtEnd());
}

TEST(Encoding, StringsAreCountedUtf8) {
  NetWriter w;
  EXPECT_TRUE(w.WriteString(""));
  EXPECT_EQ(Bytes(w), (std::vector<uint8_t>{0, 0}));
  w.Clear();
  EXPECT_TRUE(w.WriteString("Игрок"));  // 10 bytes of UTF-8
  // The count is in bytes, not letters: five letters of two bytes each, after a two-byte count.
  EXPECT_EQ(w.Size(), 12u);
  EXPECT_EQ(w.Data()[0], 10);
  NetReader r(w.Data());
  EXPECT_EQ(r.ReadString(), "Игрок");
  EXPECT_TRUE(r.Ok());
}

TEST(Encoding, WriterRefusesStringsOf32768BytesOrMore) {
  NetWriter w;
  EXPECT_TRUE(w.WriteString(std::string(32767, 'a')));
  EXPECT_EQ(w.Size(), 32769u);
  w.Clear();
  EXPECT_FALSE(w.WriteString(std::string(32768, 'a')));
  // A refused string leaves nothing behind, not even its count, so the writer can still be used.
  EXPECT_EQ(w.Size(), 0u);
}

struct BadInput {
  const char* name;
  std::vector<uint8_t> bytes;
};

class BadStringTable : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadStringTable, FailsCleanlyAndStaysFailed) {
  NetReader r(GetParam().bytes);
  EXPECT_EQ(r.ReadString(), "");
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.ReadPackedUInt32(), 0u);
  EXPECT_EQ(r.ReadFloat(), 0.0f);
  EXPECT_EQ(r.ReadVector3(), glm::vec3(0.0f));
  // After a failure nothing counts as remaining, even where unread bytes are left in the input.
  EXPECT_EQ(r.Remaining(), 0u);
}

// The later cases have enough bytes but break the rules of UTF-8. 0xD0 opens a two-byte sequence
// that 'a' cannot continue, C0 AF spells a slash in two bytes instead of one, ED A0 80 is the
// surrogate U+D800, and F4 90 80 80 is U+110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadStringTable,
    ::testing::Values(BadInput{"empty", {}}, BadInput{"half_count", {5}},
                      BadInput{"count_beyond_data", {5, 0, 'a', 'b'}},
                      BadInput{"lone_continuation", {1, 0, 0x80}},
                      BadInput{"truncated_sequence", {2, 0, 0xD0, 'a'}},
                      BadInput{"overlong_slash", {2, 0, 0xC0, 0xAF}},
                      BadInput{"surrogate", {3, 0, 0xED, 0xA0, 0x80}},
                      BadInput{"above_unicode", {4, 0, 0xF4, 0x90, 0x80, 0x80}},
                      BadInput{"invalid_lead", {1, 0, 0xFF}}),
    [](const auto& info) { return std::string(info.param.name); });

class TruncatedPacked : public ::testing::TestWithParam<std::vector<uint8_t>> {};

TEST_P(TruncatedPacked, FailsWithoutReadingPastTheEnd) {
  NetReader r(GetParam());
  EXPECT_EQ(r.ReadPackedUInt32(), 0u);
  EXPECT_FALSE(r.Ok());
}

// 241 needs one more byte, 249 two, 250 three and 251 four; each case is one short. 252 and 255
// start no form at all, so 255 fails even with four bytes behind it.
INSTANTIATE_TEST_SUITE_P(Cases, TruncatedPacked,
                         ::testing::Values(std::vector<uint8_t>{}, std::vector<uint8_t>{241},
                                           std::vector<uint8_t>{249, 0}, std::vector<uint8_t>{250, 1, 2},
                                           std::vector<uint8_t>{251, 1, 2, 3},
                                           std::vector<uint8_t>{252}, std::vector<uint8_t>{255, 0, 0, 0, 0}),
                         [](const auto& info) {
                           // googletest takes only letters, digits and underscores in a name,
                           // hence Bytes_249_0. The empty input is plain Bytes.
                           std::string name = "Bytes";
                           for (uint8_t b : info.param) name += "_" + std::to_string(b);
                           return name;
                         });

TEST(Encoding, CountBeyondRemainingBytesFails) {
  NetWriter w;
  w.WriteUInt16(3);  // three elements of at least 6 bytes each, but only 4 bytes follow
  w.WriteUInt32(0);
  NetReader r(w.Data());
  // The argument is the least size of one element. 3 * 6 = 18 is more than the 4 bytes left, so a
  // false count is caught before a caller makes room for it.
  EXPECT_EQ(r.ReadCount(6), 0);
  EXPECT_FALSE(r.Ok());
}

TEST(Framing, MessagesAreLengthTypeBodyBackToBack) {
  std::vector<uint8_t> packet;
  const uint8_t body[] = {7, 8, 9};
  ASSERT_TRUE(AppendMessage(packet, 0x0105, body));
  ASSERT_TRUE(AppendMessage(packet, 2, {}));
  // The length counts the body without the four-byte header, and both header fields have their low
  // byte first.
  EXPECT_EQ(packet, (std::vector<uint8_t>{3, 0, 0x05, 0x01, 7, 8, 9, 0, 0, 2, 0}));
  std::vector<MessageView> out;
  ASSERT_TRUE(SplitMessages(packet, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].type, 0x0105);
  EXPECT_EQ(std::vector<uint8_t>(out[0].body.begin(), out[0].body.end()), (std::vector<uint8_t>{7, 8, 9}));
  EXPECT_EQ(out[1].type, 2);
  EXPECT_TRUE(out[1].body.empty());
}

TEST(Framing, MalformedPacketsAreRejectedWhole) {
  const std::vector<std::vector<uint8_t>> bad = {
      {},                          // nothing at all
      {1, 0, 5},                   // header cut short
      {4, 0, 5, 0, 1, 2},          // body shorter than its length
      {0, 0, 5, 0, 9},             // one good message, then a stray byte
  };
  for (const auto& p : bad) {
    std::vector<MessageView> out;
    EXPECT_FALSE(SplitMessages(p, out));
    // The last packet begins with a good message, yet that one is not handed out either.
    EXPECT_TRUE(out.empty());
  }
}

TEST(Framing, BodyOver65535BytesIsRefused) {
  std::vector<uint8_t> packet;
  std::vector<uint8_t> big(65536, 1);
  EXPECT_FALSE(AppendMessage(packet, 5, big));
  EXPECT_TRUE(packet.empty());
  // One byte less gives 65535, the largest length the two-byte field can hold.
  big.pop_back();
  EXPECT_TRUE(AppendMessage(packet, 5, big));
}

}  // namespace
