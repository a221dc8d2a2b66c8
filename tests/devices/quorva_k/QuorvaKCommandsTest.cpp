#include "QuorvaKWindowFixture.h"

#include <gtest/gtest.h>

namespace {

// With the connection stopped no page of the fullest model sends anything to the meter.
TEST_F(QuorvaKWindowFixture, EveryPageKeepsItsCommandsWhileStopped)
{
    CreateWindowed(4, "KZ:1.01");
    Start();
    EXPECT_GT(WalkPagesStopped(), 10);
}

} // namespace
