/*
 * Checks that a vector built from three coordinates has weight 1.
 */
#include "kernel/algebra.h"

#include <gtest/gtest.h>

TEST(Algebra, Vec3HasWeightOne) { EXPECT_EQ(kernel::Vec3(2, 3, 4).V[3], 1.0); }
