// The family in the factory and the Device Manager, and an X-series device polled by a real
// connection over a pseudo-terminal and over Modbus TCP.

#include "QuorvaRFamily.h"
#include "ConnectionFixture.h"
#include "DeviceHost.h"
#include "Prompts.h"
#include "QuorvaRFormFixture.h"
#include "SchedulerHost.h"
#include "frmDeviceManager.h"
#include "frmPModbus.h"
#include "frmQuorvaR.h"
#include "glbQuorvaRReads.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using Host = FactoryHost<>;

// The parameter picks the link, false for ModbusRtu and true for ModbusTcp. The fixture's members
// outlive the connection and the form, which are locals of the test body.
class QuorvaROnConnection : public ::testing::TestWithParam<bool> {
protected:
    RefreshingSchedulerHost Scheduler;
    MeterSim Sim;
    ScriptedPrompts Asked;
};

TEST_P(QuorvaROnConnection, IdentifiedAndReadAtAHighAddress)
{
    // Address 200 goes out as C8, above 127, so an address handled as a signed byte would fail the
    // request texts checked below.
    const bool tcp = GetParam();
    TQuorvaRProfile meter = TQuorvaRProfile::FromModelText(QStringLiteral("R5:1A"));
    // The ratio expected below is Pt1Tenths over Pt2Tenths: 100000 / 1000 = 100.
    meter.Pt1Tenths = 100000;
    meter.Pt2Tenths = 1000;
    meter.ApplyTo(Sim, 200);
    TFormPModbus conn;
    conn.ConnectionName = QStringLiteral("Line");
    ASSERT_TRUE(ConnectToSim(conn, Sim, tcp));
    auto form = std::make_unique<TFormQuorvaRForm>(nullptr, 2, QuorvaRWindowClass());
    form->FormCreate();
    form->DeviceAddress = 200;
    form->DeviceMemo = QStringLiteral("Quorva-R5");
    conn.AttachDevice(form.get());
    ASSERT_TRUE(tcp ? conn.ModbusTcp->Open() : conn.ModbusRtu->Open());
    ASSERT_TRUE(conn.StartPolling());
    // The password comes with the general block, the second request, so once it is filled the
    // identification and the ratios can be checked too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->DevicePassword.isEmpty(); }, 10000));
    EXPECT_EQ(Sim.RequestLog().value(0), "C8,03,04,00,00,0A");
    EXPECT_EQ(Sim.RequestLog().value(1), "C8,03,10,00,00,13");
    EXPECT_DOUBLE_EQ(form->PtRatio, 100.0);
    EXPECT_DOUBLE_EQ(form->CtRatio, 200.0) << "CT1 200 on a 1 A meter";
    EXPECT_EQ(form->Settings.General.Password, tcp ? "" : "1234");
    EXPECT_FALSE(form->WrongDeviceType);
    // The cyclic reads of the metering page follow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sim.RequestLog().contains("C8,03,40,00,00,42"); }, 10000));
    EXPECT_EQ(form->CommStatus, 1);
    EXPECT_EQ(form->ErrorCount, 0);
    // Stopping takes effect later, so the status is checked only after Running has dropped.
    conn.StopPolling();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !conn.Running; }, 10000));
    EXPECT_EQ(form->CommStatus, 0);
    EXPECT_TRUE(form->PriorityQueue.isEmpty());
    // Runs while both objects still exist; the form, declared after the connection, is destroyed
    // before it.
    Disconnect(conn);
}

INSTANTIATE_TEST_SUITE_P(SerialAndTcp, QuorvaROnConnection, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tcp" : "Serial"; });

} // namespace
