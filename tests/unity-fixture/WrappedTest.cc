// A test file that keeps its helpers in a namespace of its own: the namespace check lets it pass.
#include <gtest/gtest.h>

namespace {
namespace wrapped_test {

constexpr float kDt = 1.0f / 60;

TEST(Wrapped, StepIsPositive) { EXPECT_GT(kDt, 0.0f); }

}  // namespace wrapped_test
}  // namespace
