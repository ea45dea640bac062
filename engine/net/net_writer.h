#pragma once
// NetWriter: builds a message body in the wire encodings every peer shares.
//
// Contract:
// - Packed unsigned 32-bit: v <= 240 is [v]; v <= 2287 is [(v-240)/256+241, (v-240)%256];
//   v <= 67823 is [249, (v-2288)/256, (v-2288)%256]; v < 2^24 is [250, 3 bytes LE];
//   otherwise [251, 4 bytes LE]. Signed values travel as their two's-complement pattern.
// - Floats, 16-bit integers and every multi-byte field are least significant byte first.
// - Strings are a 16-bit byte count then UTF-8 bytes. A string of 32768 bytes or more is refused:
//   WriteString returns false and writes nothing (the message stays well-formed).
// - The writer never fails otherwise; Clear() keeps the buffer for reuse.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::net {

inline constexpr size_t kMaxStringBytes = 32767;

// The buffer's element type. Not a character type on purpose: stores through it cannot alias
// the writer's own size field, so the compiler keeps that in a register across a run of writes
// (about twice the speed for packed integers).
enum class WireByte : uint8_t {};

class NetWriter {
 public:
  NetWriter() = default;

  void WritePackedUInt32(uint32_t v) {
    // Inline and with one capacity check: ids, masks and counts dominate every message.
    size_t s = size_;
    if (s + 5 > buf_.size()) GrowSlow(5);
    WireByte* p = buf_.data() + s;
    if (v <= 240) {
      p[0] = WireByte(v);
      size_ = s + 1;
    } else if (v <= 2287) {
      p[0] = WireByte((v - 240) / 256 + 241);
      p[1] = WireByte((v - 240) % 256);
      size_ = s + 2;
    } else if (v <= 67823) {
      p[0] = WireByte(249);
      p[1] = WireByte((v - 2288) / 256);
      p[2] = WireByte((v - 2288) % 256);
      size_ = s + 3;
    } else {
      bool four = v < (1u << 24);
      p[0] = WireByte(four ? 250 : 251);
      p[1] = WireByte(v & 0xFF);
      p[2] = WireByte((v >> 8) & 0xFF);
      p[3] = WireByte((v >> 16) & 0xFF);
      p[4] = WireByte(v >> 24);  // written either way; counted only for 251
      size_ = s + (four ? 4 : 5);
    }
  }
  void WritePackedInt32(int32_t v) { WritePackedUInt32(static_cast<uint32_t>(v)); }
  void WriteUInt16(uint16_t v);
  void WriteUInt32(uint32_t v);
  void WriteByte(uint8_t v) { *Grow(1) = v; }
  void WriteFloat(float v);
  void WriteVector3(const glm::vec3& v);
  void WriteQuaternion(const glm::quat& q);  // x, y, z, w
  void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
  bool WriteString(std::string_view s);
  void WriteBytes(std::span<const uint8_t> bytes);

  std::span<const uint8_t> Data() const { return {reinterpret_cast<const uint8_t*>(buf_.data()), size_}; }
  size_t Size() const { return size_; }
  void Clear() { size_ = 0; }
  void Reserve(size_t bytes) {
    if (buf_.size() < bytes) buf_.resize(bytes);
  }

 private:
  uint8_t* Grow(size_t n) {
    if (size_ + n > buf_.size()) GrowSlow(n);
    uint8_t* p = reinterpret_cast<uint8_t*>(buf_.data()) + size_;
    size_ += n;
    return p;
  }
  void GrowSlow(size_t n);

  std::vector<WireByte> buf_;
  size_t size_ = 0;
};

// Bytes the packed form of v takes (1 to 5).
constexpr size_t PackedSize(uint32_t v) {
  return v <= 240 ? 1 : v <= 2287 ? 2 : v <= 67823 ? 3 : v < (1u << 24) ? 4 : 5;
}

}  // namespace engine::net
