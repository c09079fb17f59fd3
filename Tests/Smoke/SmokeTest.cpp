/*
 * Checks only that the test framework builds, links and runs a test.
 */
#include <gtest/gtest.h>
TEST(Smoke, Works) { EXPECT_EQ(1+1, 2); }
