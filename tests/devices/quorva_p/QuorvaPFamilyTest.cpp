// The family in the factory, and a Quorva-P device polled by a real connection over a
// pseudo-terminal: identified, its model taken and its first reads decoded.

#include "QuorvaPFamily.h"
#include "ConnectionFixture.h"
#include "DeviceHost.h"
#include "Prompts.h"
#include "QuorvaPFormFixture.h"
#include "SchedulerHost.h"
#include "frmDeviceManager.h"
#include "frmPModbus.h"
#include "frmQuorvaP5.h"

#include <QMdiArea>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using Host = FactoryHost<>;

// The device is configured as a P3 while the simulated meter answers as a P5, so the form has to
// correct its own type before its reads and its window can fit the meter.
TEST(QuorvaPOverSerial, AConfiguredP3ThatIsAP5IsIdentifiedAndRead)
{
    const FamilyRegistration family(dfQuorvaP, RegisterQuorvaPFamily);
    RefreshingSchedulerHost host;
    MeterSim sim;
    TQuorvaPProfile meter = TQuorvaPProfile::FromModelText(QStringLiteral("FP5:2.50"));
    meter.Pt1Tenths = 100000;
    meter.Ct1 = 100;
    meter.ApplyTo(sim, 7);
    sim.Unit(7)->Strict = true;
    {
        TFormPModbus conn;
        conn.ConnectionName = QStringLiteral("Line");
        ASSERT_TRUE(ConnectToSim(conn, sim, false));
        // Declared after conn, so the form is destroyed before the connection it is attached to,
        // even when an ASSERT leaves the block early.
        auto form = std::make_unique<TFormQuorvaP5Form>(nullptr, 0, DeviceWindowClassOf<TFormQuorvaP5>());
        form->FormCreate();
        form->DeviceAddress = 7;
        form->DeviceTypeIndex = 4;
        form->DeviceTypeName = QStringLiteral("Quorva-P3");
        form->DeviceMemo = QStringLiteral("Quorva-P3");
        conn.AttachDevice(form.get());
        ASSERT_TRUE(conn.ModbusRtu->Open());
        ASSERT_TRUE(conn.StartPolling());
        // The DI types arrive only after the identification has been handled. The checks below run
        // as soon as this turns true, so they count on the ratios having been read by then.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->OutputSettings.DI3Type == 1; }, 10000));
        // Nothing may go out before the identification: unit 7, function 3, nine registers from
        // 0xF000.
        EXPECT_EQ(sim.RequestLog().first(), "07,03,F0,00,00,09");
        EXPECT_EQ(form->FirmwareVersion, "2.50");
        EXPECT_EQ(form->ModelIndex, 2);
        EXPECT_EQ(form->DeviceMemo, "Quorva-P5");
        EXPECT_TRUE(dynamic_cast<TFormQuorvaP5*>(form->DeviceWindow)) << "rebuilt for the detected model";
        // 100000 tenths are a primary of 10000.0, which over a secondary of 100 gives 100; the CT
        // primary of 100 over 5 gives 20.
        EXPECT_DOUBLE_EQ(form->PtRatio, 100.0);
        EXPECT_DOUBLE_EQ(form->CtRatio, 20.0);
        EXPECT_EQ(form->GeneralSettings.PT1, "10000.0");
        EXPECT_EQ(form->OutputSettings.DI3Type, 1) << "the DI types of a P5 are read first";
        EXPECT_EQ(form->ErrorCount, 0);
        EXPECT_EQ(form->CommStatus, csNormal);
        Disconnect(conn);
    }
}

} // namespace
