#pragma once
// The encoding of each value type that synchronised variables, commands and remote calls carry,
// chosen by C++ type: int32/uint32 packed, float, bool, 3-vector, rotation, string.
#include <cstdint>
#include <string>

#include "engine/net/net_reader.h"
#include "engine/net/net_writer.h"

namespace engine::net {

inline void WriteValue(NetWriter& w, int32_t v) { w.WritePackedInt32(v); }
inline void WriteValue(NetWriter& w, uint32_t v) { w.WritePackedUInt32(v); }
inline void WriteValue(NetWriter& w, float v) { w.WriteFloat(v); }
inline void WriteValue(NetWriter& w, bool v) { w.WriteBool(v); }
inline void WriteValue(NetWriter& w, const glm::vec3& v) { w.WriteVector3(v); }
inline void WriteValue(NetWriter& w, const glm::quat& v) { w.WriteQuaternion(v); }
// A string too long for the wire travels as the empty string rather than breaking the message.
inline void WriteValue(NetWriter& w, const std::string& v) {
  if (!w.WriteString(v)) w.WriteString("");
}
inline void WriteValue(NetWriter& w, const char* v) { WriteValue(w, std::string(v)); }

template <class T>
T ReadValue(NetReader& r);
template <> inline int32_t ReadValue<int32_t>(NetReader& r) { return r.ReadPackedInt32(); }
template <> inline uint32_t ReadValue<uint32_t>(NetReader& r) { return r.ReadPackedUInt32(); }
template <> inline float ReadValue<float>(NetReader& r) { return r.ReadFloat(); }
template <> inline bool ReadValue<bool>(NetReader& r) { return r.ReadBool(); }
template <> inline glm::vec3 ReadValue<glm::vec3>(NetReader& r) { return r.ReadVector3(); }
template <> inline glm::quat ReadValue<glm::quat>(NetReader& r) { return r.ReadQuaternion(); }
template <> inline std::string ReadValue<std::string>(NetReader& r) { return r.ReadString(); }

}  // namespace engine::net
