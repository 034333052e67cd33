// The one difference in what the builds print: seconds become whole numbers
// by rounding half to even in engine-x64 (and the WebAssembly build) and by
// truncation in engine-x86.
#include "board/build.h"

#include <gtest/gtest.h>

namespace {

TEST(Build, WholeNumberFollowsTheArchitecture) {
  EXPECT_EQ(NATIVE_64BIT, sizeof(void*) == 8 || WEBASSEMBLY);
  const struct {
    double value;
    long long rounded, truncated;
  } cases[] = {{7.6, 8, 7}, {7.4, 7, 7}, {2.5, 2, 2}, {3.5, 4, 3}, {0.0, 0, 0}, {99.99, 100, 99}, {-1.5, -2, -1}};
  for (const auto& c : cases) EXPECT_EQ(WholeNumber(c.value), NATIVE_64BIT ? c.rounded : c.truncated) << c.value;
}

}  // namespace
