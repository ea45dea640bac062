#pragma once
// NetReader: reads a message body written by NetWriter.
//
// Contract:
// - Failure is sticky. A read past the end, a count beyond the remaining bytes, a packed integer
//   with an unknown lead byte (252-255) or a string that is not valid UTF-8 sets Ok() false;
//   that read and every later one return 0 / false / "" / zero vectors and consume nothing.
// - The reader borrows the bytes; they must outlive it.
// - Handlers that finish with Ok() true but Remaining() > 0 read a message that was longer than
//   they expected; callers decide whether that matters.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <glm/vec3.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::net {

class NetReader {
 public:
  NetReader() = default;
  explicit NetReader(std::span<const uint8_t> bytes) : data_(bytes) {}

  uint32_t ReadPackedUInt32() {
    // A failed reader has pos_ at the end, so this one check also covers Ok().
    size_t pos = pos_, n = data_.size();
    if (pos >= n) return FailRead();
    const uint8_t* p = data_.data() + pos;
    uint8_t b = p[0];
    if (b <= 240) {
      pos_ = pos + 1;
      return b;
    }
    size_t len = b <= 248 ? 2 : b == 249 ? 3 : b == 250 ? 4 : b == 251 ? 5 : 0;
    if (len == 0 || n - pos < len) return FailRead();
    pos_ = pos + len;
    if (b <= 248) return 240 + 256u * (b - 241u) + p[1];
    if (b == 249) return 2288 + 256u * p[1] + p[2];
    uint32_t v = p[1] | (uint32_t{p[2]} << 8) | (uint32_t{p[3]} << 16);
    return b == 250 ? v : v | (uint32_t{p[4]} << 24);
  }
  int32_t ReadPackedInt32() { return static_cast<int32_t>(ReadPackedUInt32()); }
  uint16_t ReadUInt16();
  uint32_t ReadUInt32();
  uint8_t ReadByte();
  float ReadFloat();
  glm::vec3 ReadVector3();
  glm::quat ReadQuaternion();  // x, y, z, w; a failed read gives all four zero
  bool ReadBool();             // any non-zero byte reads true
  std::string ReadString();
  // Reads n raw bytes; an empty span (and failure) when fewer remain.
  std::span<const uint8_t> ReadBytes(size_t n);
  // A 16-bit element count for an array whose elements take at least minElementBytes each:
  // fails when the remaining bytes cannot hold that many.
  uint16_t ReadCount(size_t minElementBytes);

  bool Ok() const { return ok_; }
  void Fail() {
    ok_ = false;
    pos_ = data_.size();
  }
  size_t Remaining() const { return ok_ ? data_.size() - pos_ : 0; }
  bool AtEnd() const { return Remaining() == 0; }
  size_t Position() const { return pos_; }
  std::span<const uint8_t> Rest() const { return ok_ ? data_.subspan(pos_) : std::span<const uint8_t>{}; }

 private:
  bool Need(size_t n) {
    if (!ok_ || data_.size() - pos_ < n) {
      Fail();
      return false;
    }
    return true;
  }

  uint32_t FailRead() {
    Fail();
    return 0;
  }

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Strict UTF-8 check: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::span<const uint8_t> bytes);

}  // namespace engine::net
