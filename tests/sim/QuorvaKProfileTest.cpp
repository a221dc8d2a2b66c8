// The simulator's Quorva K profile as metersim serves it: status registers and write hooks.

#include "QuorvaKProfile.h"
#include "MeterSim.h"
#include "SimProfiles.h"

#include <gtest/gtest.h>

namespace {

QByteArray Bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

TEST(QuorvaKProfile, ChannelOneAddressWriteMovesTheUnitOnlyBelow301)
{
    MeterSim sim;
    ASSERT_TRUE(ApplySimProfile(sim, 5, "QuorvaK", "K:2.50"));
    ASSERT_TRUE(ApplySimProfile(sim, 6, "QuorvaK", "KZ")); // reports 1.01: A.01
    ASSERT_TRUE(ApplySimProfile(sim, 7, "QuorvaK", "K:2.50"));

    // The password alone (register 1000) moves nothing.
    EXPECT_TRUE(sim.Serve(Bytes("05101000000102002A"), false, 0).has_value());
    EXPECT_TRUE(sim.HasUnit(5));
    EXPECT_EQ(sim.Holding(5, 0x1000), 0x2A);

    // The address write is acknowledged at the old address, then the unit answers at the new one.
    const std::optional<QByteArray> reply = sim.Serve(Bytes("051010000002040021000C"), false, 0);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(static_cast<std::uint8_t>(reply->at(0)), 5);
    EXPECT_FALSE(sim.HasUnit(5));
    EXPECT_EQ(sim.Holding(12, 0x1001), 12);

    // From 3.01 (here A.01) the unit keeps its id; a taken id or an address outside 1..247 too.
    sim.Serve(Bytes("06101001000102000D"), false, 0);
    EXPECT_TRUE(sim.HasUnit(6));
    sim.Serve(Bytes("071010010001020006"), false, 0);
    EXPECT_TRUE(sim.HasUnit(7)) << "6 is taken";
    sim.Serve(Bytes("0710100100010200F8"), false, 0);
    EXPECT_TRUE(sim.HasUnit(7));
}

// On a network connection the meter's net module answers its MAC read at 254, as itself.
TEST(QuorvaKProfile, NetModuleAnswersItsMacReadAt254)
{
    MeterSim sim;
    ASSERT_TRUE(ApplySimProfile(sim, 5, "QuorvaK", "K:2.01"));
    const std::optional<QByteArray> mac = sim.Serve(Bytes("FE03F0600003"), false, 0);
    ASSERT_TRUE(mac.has_value());
    EXPECT_EQ(mac->toHex(), "fe0306001234abcdef");
}

// A fixed meter (live values off, as the walks serve it) shows its phasors apart, as the live
// meter's first instant: V B and V C a third of a turn apart, each current near its voltage.
TEST(QuorvaKProfile, AFixedMeterHasItsPhaseAngles)
{
    MeterSim sim;
    ASSERT_TRUE(ApplySimProfile(sim, 1, "QuorvaK", "K"));
    ASSERT_FALSE(sim.LiveValues());
    const QVector<std::uint16_t> angles = sim.Words(1, SimBank::Holding, 0x42A0, 9);
    EXPECT_EQ(angles[0], 1200); // V B lags V A by 120.0 degrees
    EXPECT_EQ(angles[1], 2400);
    for (int p = 0; p < 3; ++p) {
        const int lag = (angles[2 + p] - 1200 * p + 3600) % 3600;
        EXPECT_TRUE(lag >= 0 && lag < 900) << "I " << p << ": " << angles[2 + p];
    }
}

TEST(QuorvaKProfile, StatusRegistersAndCommands)
{
    MeterSim sim;
    TQuorvaKProfile profile = TQuorvaKProfile::FromModelText("KT:2.50");
    profile.ApplyTo(sim, 3);
    profile.ApplyTo(sim, 3); // applied again: the hooks are installed once
    EXPECT_EQ(sim.Long(3, 0x1034), 123456u);
    EXPECT_EQ(sim.Words(3, SimBank::Holding, 0x103F, 7), (QVector<std::uint16_t> { 3, 2024, 1, 17, 8, 5, 0 }));
    EXPECT_EQ(sim.Text(3, 0xF009 + 8, 4), "B1102201");
    EXPECT_EQ(sim.Text(3, 0xF009 + 32, 4), "T0100100") << "slot 9";
    EXPECT_EQ(sim.Text(3, 0xF040, 16), "QK2024-000042");
    EXPECT_EQ(sim.Text(3, 0xF050, 16), "Feeder 7");

    sim.Serve(Bytes("031010110001020001"), false, 0);
    EXPECT_EQ(sim.Long(3, 0x1034), 0u) << "run time reset";
    EXPECT_EQ(sim.Holding(3, 0x1011), 0);
    sim.Serve(Bytes("0310101C0001020006"), false, 0);
    EXPECT_EQ(sim.Holding(3, 0x101C), 0);
}

} // namespace
