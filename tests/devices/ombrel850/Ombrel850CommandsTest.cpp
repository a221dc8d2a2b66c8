#include "Ombrel850WindowFixture.h"

#include <gtest/gtest.h>

namespace {

// With the connection stopped no page sends anything to the meter.
TEST_F(Ombrel850Window, EveryPageKeepsItsCommandsWhileStopped)
{
    CreateWindowed(0);
    Start();
    EXPECT_GT(WalkPagesStopped(), 10);
}

} // namespace
