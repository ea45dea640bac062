/*
 * Stores tyre marks in a ring and links a new mark to the one it continues when the two lie close
 * together.
 */
#include "engine/visual/skid_marks.h"

namespace engine {

int SkidMarks::AddSkidMark(const Vec3& position, const Vec3& normal, float intensity, int lastIndex) {
  if (intensity <= 0 || maxMarks <= 0) return -1;
  SkidMark m;
  m.position = position + SafeNormalize(normal) * 0.02f;  // just above the road, no z-fighting
  m.normal = SafeNormalize(normal);
  m.intensity = Clamp01(intensity);
  if (lastIndex >= 0 && lastIndex < int(marks_.size())) {
    const SkidMark& prev = marks_[size_t(lastIndex)];
    Vec3 along = m.position - prev.position;
    // Nearly coincident points give no usable direction for the cross product, and a gap of 5 or
    // more starts a new strip.
    if (Magnitude(along) > 1e-4f && Magnitude(along) < 5.0f) {
      m.previous = lastIndex;
      m.sideways = SafeNormalize(glm::cross(along, m.normal));
    }
  }
  int index = next_;
  if (int(marks_.size()) < maxMarks) {
    marks_.push_back(m);
  } else {
    // Overwriting a mark breaks any strip that continued from it.
    for (SkidMark& other : marks_) {
      if (other.previous == index) other.previous = -1;
    }
    // The slot being overwritten may hold the very mark this one continues, which would leave it
    // pointing at itself.
    if (m.previous == index) m.previous = -1;
    marks_[size_t(index)] = m;
  }
  next_ = (next_ + 1) % maxMarks;
  return index;
}

}  // namespace engine
