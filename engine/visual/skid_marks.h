#pragma once
// SkidMarks: the scene's drawer of tyre marks. A wheel that slides calls AddSkidMark each step with
// the contact point, the ground normal and an intensity (0 to 1); it passes back the index it got
// last time so consecutive marks join into one strip, and -1 to start a new strip. The marks live
// in a ring buffer: the oldest are overwritten once `maxMarks` is reached.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

struct SkidMark {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  Vec3 sideways{1, 0, 0};  // across the strip, set when the mark joins a previous one
  float intensity = 0;
  int previous = -1;       // index of the mark this one continues, -1 for the first of a strip
};

class SkidMarks : public Component {
 public:
  int maxMarks = 2048;
  float width = 0.25f;
  Vec4 color{0.08f, 0.08f, 0.08f, 0.8f};

  // Returns the index of the new mark; -1 (nothing added) for a zero intensity.
  int AddSkidMark(const Vec3& position, const Vec3& normal, float intensity, int lastIndex);
  const std::vector<SkidMark>& marks() const { return marks_; }
  void ClearMarks() { marks_.clear(); next_ = 0; }

 private:
  std::vector<SkidMark> marks_;
  int next_ = 0;
};

}  // namespace engine
