/*
 * Lays out fixed-width fields, strings and raw bytes at the end of one growing buffer, where Grow
 * reserves the space and each value is then stored low byte first.
 */
#include "engine/net/net_writer.h"

#include <bit>
#include <cstring>

namespace engine::net {

// buf_.size() is the capacity and size_ the bytes in use. Capacity doubles from 64, or jumps
// straight to the need: at 64 with 60 used, 10 more gives 128, but 200 more gives 260.
void NetWriter::GrowSlow(size_t n) {
  size_t want = size_ + n;
  size_t cap = buf_.size() < 64 ? 64 : buf_.size() * 2;
  buf_.resize(cap < want ? want : cap);
}

void NetWriter::WriteUInt16(uint16_t v) {
  uint8_t* p = Grow(2);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void NetWriter::WriteUInt32(uint32_t v) {
  uint8_t* p = Grow(4);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

void NetWriter::WriteFloat(float v) { WriteUInt32(std::bit_cast<uint32_t>(v)); }

void NetWriter::WriteVector3(const glm::vec3& v) {
  WriteFloat(v.x);
  WriteFloat(v.y);
  WriteFloat(v.z);
}

void NetWriter::WriteQuaternion(const glm::quat& q) {
  WriteFloat(q.x);
  WriteFloat(q.y);
  WriteFloat(q.z);
  WriteFloat(q.w);
}

bool NetWriter::WriteString(std::string_view s) {
  if (s.size() > kMaxStringBytes) return false;
  WriteUInt16(static_cast<uint16_t>(s.size()));
  // An empty view may hold a null pointer, which memcpy must not be given.
  if (!s.empty()) std::memcpy(Grow(s.size()), s.data(), s.size());
  return true;
}

void NetWriter::WriteBytes(std::span<const uint8_t> bytes) {
  if (!bytes.empty()) std::memcpy(Grow(bytes.size()), bytes.data(), bytes.size());
}

}  // namespace engine::net
