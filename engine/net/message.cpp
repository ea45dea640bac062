/*
 * Packs messages into packets and unpacks them. Header fields are built and read byte by byte, low
 * byte first, so the host's byte order does not matter.
 */
#include "engine/net/message.h"

namespace engine::net {

// A 300-byte body of type 46 gets the header 2C 01 2E 00 (hex).
bool AppendMessage(std::vector<uint8_t>& packet, uint16_t type, std::span<const uint8_t> body) {
  if (body.size() > kMaxMessageBody) return false;
  size_t at = packet.size();
  packet.resize(at + kMessageHeaderBytes + body.size());
  uint8_t* p = packet.data() + at;
  p[0] = static_cast<uint8_t>(body.size());
  p[1] = static_cast<uint8_t>(body.size() >> 8);
  p[2] = static_cast<uint8_t>(type);
  p[3] = static_cast<uint8_t>(type >> 8);
  if (!body.empty()) std::copy(body.begin(), body.end(), p + kMessageHeaderBytes);
  return true;
}

// The views point into packet, so its bytes must outlive out. An empty packet also returns false.
bool SplitMessages(std::span<const uint8_t> packet, std::vector<MessageView>& out) {
  out.clear();
  size_t pos = 0;
  while (pos < packet.size()) {
    if (packet.size() - pos < kMessageHeaderBytes) {
      out.clear();
      return false;
    }
    const uint8_t* p = packet.data() + pos;
    size_t len = p[0] | (p[1] << 8);
    uint16_t type = static_cast<uint16_t>(p[2] | (p[3] << 8));
    pos += kMessageHeaderBytes;
    if (packet.size() - pos < len) {
      out.clear();
      return false;
    }
    out.push_back({type, packet.subspan(pos, len)});
    pos += len;
  }
  return !out.empty();
}

}  // namespace engine::net
