#include "SimLive.h"
#include "MeterSim.h"
#include "QuorvaKProfile.h"
#include "SimProfiles.h"
#include "TestUtil.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(SimLoadModel, MeasuresAPlausibleThreePhaseLoadWhoseEnergiesRiseWithThePower)
{
    TSimLoadModel model(3);
    TSimMeasurement last = model.At(0);
    for (double t : { 1.0, 30.0, 300.0, 3600.0 }) {
        SCOPED_TRACE(t);
        const TSimMeasurement m = model.At(t);
        EXPECT_NEAR(m.Frequency, 50.0, 0.05);
        for (int p = 0; p < 3; ++p) {
            EXPECT_NEAR(m.V[p], 230.0, 5.0);
            EXPECT_NEAR(m.Vll[p], 230.0 * std::sqrt(3.0), 8.0);
            EXPECT_GT(m.I[p], 80.0);
            EXPECT_LT(m.I[p], 160.0);
            EXPECT_GT(m.Pf[p], 0.85);
            EXPECT_LT(m.Pf[p], 1.0);
            // The power triangle holds per phase.
            EXPECT_NEAR(m.P[p], m.S[p] * m.Pf[p], 1e-6 * m.S[p]);
            EXPECT_NEAR(m.P[p] * m.P[p] + m.Q[p] * m.Q[p], m.S[p] * m.S[p], 1e-6 * m.S[p] * m.S[p]);
            EXPECT_GT(m.ThdV[p], 1.0);
            EXPECT_LT(m.ThdV[p], 5.0);
            EXPECT_GT(m.ThdI[p], 5.0);
            EXPECT_LT(m.ThdI[p], 20.0);
            EXPECT_GT(m.HarmonicI[p][5], m.HarmonicI[p][4]);
        }
        EXPECT_NEAR(m.PSum, m.P[0] + m.P[1] + m.P[2], 1e-6);
        EXPECT_LT(m.In, m.IAverage); // a fairly balanced load
        // Energy added since the last read is the power times the time, within the load's swing.
        EXPECT_GT(m.ImportKWh, last.ImportKWh);
        EXPECT_GT(m.KVAh, last.KVAh);
        EXPECT_GT(m.DemandP, 0.5 * m.PSum);
        EXPECT_LT(m.DemandP, 1.5 * m.PSum);
        last = m;
    }
    // From 300 s to 3600 s at roughly 75 kW: roughly 70 kWh, not 0 and not 700.
    TSimLoadModel again(3);
    const double before = again.At(300).ImportKWh;
    const double after = again.At(3600).ImportKWh;
    EXPECT_GT(after - before, 40.0);
    EXPECT_LT(after - before, 120.0);
    // A meter measures once a second: reads within one second get the one measurement of that
    // second, the next second's differs a little.
    const TSimMeasurement a = again.At(3601.2);
    const TSimMeasurement b = again.At(3601.9);
    EXPECT_EQ(a.V[0], b.V[0]);
    EXPECT_EQ(a.ThdI[0], b.ThdI[0]);
    EXPECT_EQ(a.ImportKWh, b.ImportKWh);
    const TSimMeasurement c = again.At(3602.0);
    EXPECT_NE(a.V[0], c.V[0]);
    EXPECT_NEAR(a.V[0], c.V[0], 3.0);
}

float FloatAt(const MeterSim& sim, int unit, int address)
{
    return sim.Float(unit, address);
}

TEST(SimLiveValues, EveryProfileServesLiveValuesOnlyWhenSwitchedOn)
{
    MeterSim sim;
    ASSERT_TRUE(ApplySimProfile(sim, 1, "QuorvaK", ""));
    ASSERT_TRUE(ApplySimProfile(sim, 2, "Generic", ""));
    const QByteArray readQk = BytesFromHex("01 03 40 00 00 48");
    const QByteArray readGeneric = BytesFromHex("02 04 01 00 00 0E");

    // Fixed values (the default, which tests rely on): the registers keep what the profile put there.
    ASSERT_TRUE(sim.Serve(readQk, true, 1));
    ASSERT_TRUE(sim.Serve(readGeneric, true, 2));
    EXPECT_EQ(FloatAt(sim, 1, 0x4002), 0.0f);
    EXPECT_EQ(sim.Float(2, 0x0100, SimBank::Input), 230.1f);

    sim.SetLiveValues(true);
    ASSERT_TRUE(sim.Serve(readQk, true, 3));
    ASSERT_TRUE(sim.Serve(readGeneric, true, 4));
    // The Quorva K keeps secondary values: PT 400/100, CT 200/5 in its General block.
    EXPECT_NEAR(FloatAt(sim, 1, 0x4002) * 4.0, 230.0, 5.0);
    EXPECT_NEAR(FloatAt(sim, 1, 0x4000), 50.0, 0.05);
    EXPECT_NEAR(FloatAt(sim, 1, 0x4012) * 40.0, 120.0, 40.0);
    EXPECT_NEAR(FloatAt(sim, 1, 0x4034), 0.93, 0.03);
    EXPECT_GT(sim.Long(1, 0x4048), 80000u); // more than 8000 kWh in tenths
    EXPECT_NEAR(sim.Float(2, 0x0100, SimBank::Input), 230.0, 5.0);
    EXPECT_NEAR(sim.Float(2, 0x010C, SimBank::Input), 50.0, 0.05);

    // Time drives the energies; a unit moved to another address keeps its load.
    sim.RefreshLive(1, 1000.0);
    const std::uint32_t energy = sim.Long(1, 0x4048);
    ASSERT_TRUE(sim.MoveUnit(1, 9));
    sim.RefreshLive(9, 4600.0);
    EXPECT_GT(sim.Long(9, 0x4048), energy + 400); // more than 40 kWh in an hour
    // A meter set to primary readings gets primary values.
    sim.SetHolding(9, 0x101D, 1);
    sim.RefreshLive(9, 4601.0);
    EXPECT_NEAR(FloatAt(sim, 9, 0x4002), 230.0, 5.0);
}

// What a client writes into a counter or a held register is where the live values go on from.
TEST(SimLiveValues, CountersGoOnFromWhatWasWrittenAndHeldRegistersKeepIt)
{
    MeterSim sim;
    sim.AddUnit(1);
    // A counter that rises by 10 a second, one going down (a net energy), a held record.
    sim.SetLiveRefresh(1, [](MeterSim& s, int unit, double seconds) {
        s.DeclareLiveCounters(unit, 0x0010, 2);
        s.DeclareLiveHeld(unit, 0x0020, 2);
        s.SetLong(unit, 0x0010, static_cast<std::uint32_t>(5000 + 10 * seconds));
        s.SetLong(unit, 0x0012, static_cast<std::uint32_t>(static_cast<std::int32_t>(-10 * seconds)));
        s.SetHolding(unit, 0x0020, { static_cast<std::uint16_t>(100 + seconds), 7 });
    });
    sim.RefreshLive(1, 1);
    EXPECT_EQ(sim.Long(1, 0x0010), 5010u);
    EXPECT_EQ(sim.Holding(1, 0x0020), 101);
    sim.RefreshLive(1, 2);
    EXPECT_EQ(sim.Long(1, 0x0010), 5020u) << "unwritten, it follows the load";

    // A preset (function 16) and a clear of the record, as the program sends them.
    ASSERT_TRUE(sim.Serve(QByteArray::fromHex("01100010000204000003E8"), false, 0).has_value());
    ASSERT_TRUE(sim.Serve(QByteArray::fromHex("0110002000020400000000"), false, 0).has_value());
    sim.RefreshLive(1, 2);
    EXPECT_EQ(sim.Long(1, 0x0010), 1000u);
    EXPECT_EQ(sim.Holding(1, 0x0020), 0);
    sim.RefreshLive(1, 12);
    EXPECT_EQ(sim.Long(1, 0x0010), 1100u) << "rises from the preset";
    EXPECT_EQ(static_cast<std::int32_t>(sim.Long(1, 0x0012)), -120) << "the other counter is untouched";
    EXPECT_EQ(sim.Words(1, SimBank::Holding, 0x0020, 2), (QVector<std::uint16_t> { 0, 0 }));

    // A reset to 0 and a net energy written to -1 go on from there, also at a unit moved to
    // another address.
    ASSERT_TRUE(sim.Serve(QByteArray::fromHex("0110001000040800000000FFFFFFFF"), false, 0).has_value());
    ASSERT_TRUE(sim.MoveUnit(1, 4));
    sim.RefreshLive(4, 13);
    EXPECT_EQ(sim.Long(4, 0x0010), 10u);
    EXPECT_EQ(static_cast<std::int32_t>(sim.Long(4, 0x0012)), -11);
}

TEST(SimLiveValues, DefaultQuorvaKProfileIsTheNewestFirmware)
{
    const TQuorvaKProfile newest = TQuorvaKProfile::FromModelText(QString());
    EXPECT_EQ(newest.IdentificationText().left(4), "CR-1");
    EXPECT_EQ(newest.Firmware, "1.01"); // read as A.01: every page of the family
    EXPECT_EQ(TQuorvaKProfile::FromModelText("K").Firmware, "3.01");
}

} // namespace
