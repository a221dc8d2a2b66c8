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

TEST(QuorvaRFamily, DeviceTypes0To3CreateTheFormWithItsWindowAndAreListed)
{
    const FamilyRegistration family(dfQuorvaR, RegisterQuorvaRFamily);
    {
        Host host;
        host.Line.Running = false;
        QList<TFormQuorvaRForm*> forms;
        for (int type = 0; type <= 3; ++type) {
            TNewDevice device;
            device.ConnectionName = host.Line.Name();
            device.TypeIndex = type;
            device.TypeName = DeviceTypeText(type);
            device.Address = static_cast<std::uint8_t>(type + 10);
            device.Memo = DeviceTypeText(type);
            device.LoggingEnabled = type == 1;
            device.MonItems = QStringLiteral("1,0,1,0,1");
            device.LogInterval = 7;
            device.LoadSettings = true;
            auto* form = dynamic_cast<TFormQuorvaRForm*>(CreateDeviceWindow(device));
            ASSERT_TRUE(form) << type;
            forms.append(form);
            EXPECT_EQ(form->ModelIndex, type + 1);
            EXPECT_TRUE(dynamic_cast<TFormQuorvaR*>(form->DeviceFrame)) << type;
            EXPECT_EQ(form->Settings.Text("Address"), QString::number(type + 10));
            EXPECT_EQ(host.Area.activeSubWindow()->widget(), form);
        }
        EXPECT_EQ(host.Attached.size(), 4);
        EXPECT_EQ(forms[1]->Caption(), "Quorva-R5 (COM1,11) *");
        EXPECT_EQ(forms[2]->Caption(), "Quorva-R6 (COM1,12)");
        TNewDevice saved;
        forms[0]->SavedSettings(saved);
        EXPECT_EQ(saved.MonItems, "1,0,1,0,1");
        EXPECT_EQ(saved.LogInterval, 7);

        // The Device Manager lists them with their own counters.
        forms[3]->CommStatus = 2;
        forms[3]->LostCount = 4;
        const QList<QStringList> rows = DeviceManagerRows();
        ASSERT_EQ(rows.size(), 4);
        const auto r7
            = std::find_if(rows.cbegin(), rows.cend(), [](const QStringList& r) { return r[0] == "Quorva-R7"; });
        ASSERT_NE(r7, rows.cend());
        EXPECT_EQ(r7->mid(1, 2), QStringList({ "COM1", "13" }));
        EXPECT_TRUE(r7->contains("Failure"));
        EXPECT_TRUE(r7->contains("4"));

        // Minimised, the form gives up its window; back, it builds a new one.
        QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(forms[0]->parentWidget());
        sub->showMinimized();
        forms[0]->FreeDeviceFrame();
        EXPECT_EQ(forms[0]->DeviceFrame, nullptr);
        sub->showNormal();
        EXPECT_TRUE(forms[0]->DeviceFrame);
    }
}

class QuorvaROnConnection : public ::testing::TestWithParam<bool> {
protected:
    RefreshingSchedulerHost Scheduler;
    MeterSim Sim;
    ScriptedPrompts Asked;
};

TEST_P(QuorvaROnConnection, IdentifiedAndReadAtAHighAddress)
{
    const bool tcp = GetParam();
    TQuorvaRProfile meter = TQuorvaRProfile::FromModelText(QStringLiteral("R5:1A"));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->DevicePassword.isEmpty(); }, 10000));
    EXPECT_EQ(Sim.RequestLog().value(0), "C8,03,04,00,00,0A");
    EXPECT_EQ(Sim.RequestLog().value(1), "C8,03,10,00,00,13");
    EXPECT_DOUBLE_EQ(form->PtRatio, 100.0);
    EXPECT_DOUBLE_EQ(form->CtRatio, 200.0) << "CT1 200 on a 1 A meter";
    EXPECT_EQ(form->Settings.Text("Password"), tcp ? "" : "1234");
    EXPECT_FALSE(form->WrongDeviceType);
    // The cyclic reads of the metering page follow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sim.RequestLog().contains("C8,03,40,00,00,42"); }, 10000));
    EXPECT_EQ(form->CommStatus, 1);
    EXPECT_EQ(form->ErrorCount, 0);
    conn.StopPolling();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !conn.Running; }, 10000));
    EXPECT_EQ(form->CommStatus, 0);
    EXPECT_TRUE(form->PriorityQueue.isEmpty());
    Disconnect(conn);
}

INSTANTIATE_TEST_SUITE_P(SerialAndTcp, QuorvaROnConnection, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tcp" : "Serial"; });

// Every page and cyclic read of the family is answered by the simulated meter in full.
TEST(QuorvaRProfileBlocks, ProfileAnswersEveryReadOfTheFamily)
{
    MeterSim sim;
    TQuorvaRProfile::FromModelText("R7").ApplyTo(sim, 7);
    QStringList reads = { QuorvaR::IdentificationRead, QuorvaR::GeneralRead };
    for (int page = 0; page < QuorvaR::PageCount; ++page)
        reads += QuorvaR::PageReads(page) + QuorvaR::CyclicReads(page);
    for (QString read : reads) {
        read.replace(0, 2, "07");
        const QByteArray request = QByteArray::fromHex(read.remove(',').toLatin1());
        const std::optional<QByteArray> reply = sim.Serve(request, false, 0);
        ASSERT_TRUE(reply.has_value()) << read.toStdString();
        EXPECT_EQ(reply->at(1), request.at(1)) << read.toStdString();
    }
    EXPECT_EQ(TQuorvaRProfile::FromModelText("Quorva-R4:1A").IdentificationText(), "BA02123456          ");
    EXPECT_EQ(TQuorvaRProfile::FromModelText("BC").ModelCode, "BC");
    // An address write moves the unit.
    ASSERT_TRUE(sim.Serve(QByteArray::fromHex("07061001000B"), false, 0).has_value());
    EXPECT_TRUE(sim.HasUnit(11));
    EXPECT_FALSE(sim.HasUnit(7));
}

} // namespace
