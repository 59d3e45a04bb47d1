// A test file whose helpers sit in the shared anonymous namespace: in a batch they would meet another
// file's kDt. The namespace check must refuse it (scripts/check-test-namespaces.cmake).
#include <gtest/gtest.h>

namespace {

constexpr float kDt = 1.0f / 60;

TEST(LooseHelpers, StepIsPositive) { EXPECT_GT(kDt, 0.0f); }

}  // namespace
