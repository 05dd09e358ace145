// What every family's run must show.
#pragma once

#include "tests/fuzz/fuzzdriver.h"

#include <gtest/gtest.h>

inline void expectCleanRun(const FuzzCounts& c)
{
    EXPECT_EQ(c.crashed, 0);
    EXPECT_EQ(c.hung, 0);
    EXPECT_EQ(c.escaped, 0);
    EXPECT_EQ(c.faults, 0);
    // The good files themselves load: a run that refuses everything tries nothing.
    EXPECT_GT(c.loaded, 0);
}
