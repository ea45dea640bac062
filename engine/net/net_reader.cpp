/*
 * Decodes little-endian fields from a borrowed packet, moving one cursor forward. Need() guards
 * the fixed-size reads and makes failure sticky, so a handler can read a whole message and test
 * Ok() once at the end.
 */
#include "engine/net/net_reader.h"

#include <bit>

namespace engine::net {

uint16_t NetReader::ReadUInt16() {
  if (!Need(2)) return 0;
  const uint8_t* p = data_.data() + pos_;
  pos_ += 2;
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t NetReader::ReadUInt32() {
  if (!Need(4)) return 0;
  const uint8_t* p = data_.data() + pos_;
  pos_ += 4;
  // Widening before the shift keeps a top byte of 0x80 or more out of the sign bit of int.
  return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

uint8_t NetReader::ReadByte() {
  if (!Need(1)) return 0;
  return data_[pos_++];
}

float NetReader::ReadFloat() {
  if (!Need(4)) return 0.0f;
  return std::bit_cast<float>(ReadUInt32());
}

glm::vec3 NetReader::ReadVector3() {
  // Checking all 12 bytes first means a short body gives a zero vector, not a half-filled one.
  if (!Need(12)) return glm::vec3(0.0f);
  float x = ReadFloat();
  float y = ReadFloat();
  float z = ReadFloat();
  return {x, y, z};
}

namespace {
glm::quat ZeroQuaternion() {
  glm::quat q;
  q.x = q.y = q.z = q.w = 0.0f;
  return q;
}
}  // namespace

glm::quat NetReader::ReadQuaternion() {
  if (!Need(16)) return ZeroQuaternion();
  glm::quat q;
  q.x = ReadFloat();
  q.y = ReadFloat();
  q.z = ReadFloat();
  q.w = ReadFloat();
  return q;
}

bool NetReader::ReadBool() { return ReadByte() != 0; }

std::string NetReader::ReadString() {
  uint16_t n = ReadUInt16();
  if (!ok_ || !Need(n)) return {};
  auto bytes = data_.subspan(pos_, n);
  if (!IsValidUtf8(bytes)) {
    Fail();
    return {};
  }
  // The cursor passes the text only once it has proved valid.
  pos_ += n;
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::span<const uint8_t> NetReader::ReadBytes(size_t n) {
  if (!Need(n)) return {};
  auto s = data_.subspan(pos_, n);
  pos_ += n;
  return s;
}

uint16_t NetReader::ReadCount(size_t minElementBytes) {
  uint16_t n = ReadUInt16();
  if (!ok_) return 0;
  // A count of 1000 with 4-byte elements needs 4000 bytes; with 100 left it fails here, before a
  // caller sizes an array by it.
  if (minElementBytes > 0 && size_t{n} * minElementBytes > data_.size() - pos_) {
    Fail();
    return 0;
  }
  return n;
}

bool IsValidUtf8(std::span<const uint8_t> s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    uint8_t c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      uint8_t cc = s[i + k];
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC builds 0x2, 0x82, then 0x20AC.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Rejects overlong forms: C0 80 decodes to 0, which fits in one byte.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

}  // namespace engine::net
