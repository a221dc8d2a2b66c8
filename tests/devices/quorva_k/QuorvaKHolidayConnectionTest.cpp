// The holiday-code table goes out with the vendor function 0x6A: through the connection object to
// the simulated meter over a pseudo-terminal (Modbus RTU) and over Modbus TCP on 127.0.0.1.

#include "Clock.h"
#include "ConnectionFixture.h"
#include "FormatSettings.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "QuorvaKFamily.h"
#include "QuorvaKProfile.h"
#include "frmPModbus.h"
#include "frmQuorvaK.h"
#include "frmQuorvaKForm.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Writes a holiday table from the form to a simulated meter and waits until the form has read it
// back, once per connection type. The test parameter chooses the connection, the fixture builds
// the form on it, and the test starts polling, fills the form's settings and calls its write
// method. Polling must have identified the meter before the write.
class QuorvaKHolidayTable
    : public ConnectedFormFixture<TFormQuorvaKForm, TFormQuorvaK, ::testing::TestWithParam<bool>> {
protected:
    QuorvaKHolidayTable()
        : ConnectedFormFixture(dfQuorvaK, RegisterQuorvaKFamily, 2, "Line")
    {
    }
    bool Network() const override { return GetParam(); }
    void LoadMeter() override { TQuorvaKProfile::FromModelText(QStringLiteral("KT:3.50")).ApplyTo(Sim, 5); }

    // The 2 s pause after the preparation write passes on a manual clock.
    ManualClock Time { QDateTime(QDate(2024, 3, 9), QTime(13, 45, 7)) };
    // Declared after Time because it refers to it: members are destroyed in reverse order, so the
    // scope ends while the clock still exists.
    ClockScope TimeScope { Time };
};

TEST_P(QuorvaKHolidayTable, VendorWriteReachesTheMeterAndIsReadBack)
{
    ASSERT_TRUE(Network() ? Conn.ModbusTcp->Open() : Conn.ModbusRtu->Open());
    ASSERT_TRUE(Conn.StartPolling());
    // The version text arrives with polling, so it shows that the link works and the model is
    // known.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->FirmwareVersion == "3.50"; }, 15000));

    TQuorvaKTouHolidaySettings& h = Form->TouHolidaySettings;
    h.HolidayStartYear = "2024";
    h.HolidayEndYear = "2024";
    for (auto& year : h.Hiliday)
        year.fill(QStringLiteral("00-00 00"));
    h.YearSettings.fill(QString()); // no year set
    h.HolidayNum.fill(QStringLiteral("0"));
    // Packed as month, day, year from 2000 and code: 0C 19 18 03, which fills registers 0xF700 and
    // 0xF701.
    Form->HolidayCodes.ActualDate[0] = "12/25/2024";
    Form->HolidayCodes.HolidayCode[0] = 3;
    Form->HolidayCodes.Sched[0] = 2;
    Form->HolidayCodes.Sched[1] = -1; // read back as the meter's 0
    Form->WriteTouHolidaySettings();
    // Checked before the event loop runs again, while the command is still queued. 0x64 registers
    // make 0xC8 bytes.
    ASSERT_TRUE(Form->CommandQueue.join(' ').contains("01,6A,F7,00,00,64,C8,0C,19,18,03"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            // Entry 1 of the schedules was -1, so a 0 can come just from the read-back. The
            // schedules follow the 100 code registers, at 0xF700 + 0x64.
            return Form->HolidayCodes.ActualDate[1] == "00/00/2000" && Form->HolidayCodes.Sched[1] == 0
                && Sim.RequestLog().contains("05,03,F7,64,00,32");
        },
        15000))
        << Sim.RequestLog().join(' ').toStdString();
    EXPECT_EQ(Sim.Holding(5, 0xF700), 0x0C19);
    EXPECT_EQ(Sim.Holding(5, 0xF701), 0x1803);
    EXPECT_EQ(Sim.Holding(5, 0xF764), 2);
    EXPECT_EQ(Form->HolidayCodes.ActualDate[0], "12/25/2024");
    EXPECT_EQ(Form->HolidayCodes.HolidayCode[0], 3);
    EXPECT_EQ(Form->LostCount, 0) << "the vendor writes were answered, not given up";
    EXPECT_EQ(Form->CommStatus, csNormal);
}

INSTANTIATE_TEST_SUITE_P(Connections, QuorvaKHolidayTable, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tcp" : "Pty"; });

} // namespace
