/*
 * Checks how dotted build versions are ordered, running a table of pairs both ways round so that
 * swapping the arguments must flip the sign.
 */
#include "game/foundation/build_version.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(BuildVersion, DottedPartsCompareAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"1.10", "1.9", 1},   {"1.9", "1.10", -1}, {"1.2", "1.2.0", 0}, {"1.2.1", "1.2", 1},
      {"2", "1.99.99", 1},  {"1.5", "1.4", 1},   {"1.4", "1.4", 0},   {"01.4", "1.4", 0},
      {"1.2rc", "1.2", 1},  {"", "0.1", -1},     {"", "", 0},         {"abc", "1", -1},
      {"99999999999999999999999.1", "1.0", 1},
  };
  for (const Case& c : cases) {
    int r = CompareBuildVersions(c.a, c.b);
    // Reduces the result to -1, 0 or 1, because only its sign matters: 5 gives 1 - 0 = 1, and -3
    // gives 0 - 1 = -1.
    EXPECT_EQ((r > 0) - (r < 0), c.order) << c.a << " vs " << c.b;
    int back = CompareBuildVersions(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.order) << c.b << " vs " << c.a;
  }
  EXPECT_TRUE(IsNewerBuild("1.10", "1.9"));
  EXPECT_FALSE(IsNewerBuild("1.4", "1.4"));
}

}  // namespace
}  // namespace game
