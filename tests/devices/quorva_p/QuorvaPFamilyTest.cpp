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

TEST(QuorvaPFamily, DeviceTypes4To7CreateTheFormWithItsWindow)
{
    const FamilyRegistration family(dfQuorvaP, RegisterQuorvaPFamily);
    {
        Host host;
        host.Line.Running = false;
        for (int type = 4; type <= 7; ++type) {
            TNewDevice device;
            device.ConnectionName = host.Line.Name();
            device.TypeIndex = type;
            device.TypeName = DeviceTypeText(type); // as the Add Device dialog gives it
            device.Address = static_cast<std::uint8_t>(type + 10);
            device.LoadSettings = true;
            auto* form = dynamic_cast<TFormQuorvaP5Form*>(CreateDeviceWindow(device));
            ASSERT_TRUE(form) << type;
            EXPECT_EQ(form->ModelIndex, type - 4);
            EXPECT_EQ(form->DeviceTypeIndex, type);
            EXPECT_TRUE(dynamic_cast<TFormQuorvaP5*>(form->DeviceWindow)) << type;
            EXPECT_EQ(form->GeneralSettings.Address, QString::number(type + 10)) << "the General page's address";
        }
        EXPECT_EQ(host.Attached.size(), 4);

        // The Device Manager lists them by their type names.
        const QStringList types = DeviceManagerTypes();
        EXPECT_EQ(types, QStringList({ "Quorva-P3", "Quorva-P4", "Quorva-P5", "Quorva-P6" }));
    }
}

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
        auto form = std::make_unique<TFormQuorvaP5Form>(nullptr, 0, DeviceWindowClassOf<TFormQuorvaP5>());
        form->FormCreate();
        form->DeviceAddress = 7;
        form->DeviceTypeIndex = 4;
        form->DeviceTypeName = QStringLiteral("Quorva-P3");
        form->DeviceMemo = QStringLiteral("Quorva-P3");
        conn.AttachDevice(form.get());
        ASSERT_TRUE(conn.ModbusRtu->Open());
        ASSERT_TRUE(conn.StartPolling());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->OutputSettings.DI3Type == 1; }, 10000));
        EXPECT_EQ(sim.RequestLog().first(), "07,03,F0,00,00,09");
        EXPECT_EQ(form->FirmwareVersion, "2.50");
        EXPECT_EQ(form->ModelIndex, 2);
        EXPECT_EQ(form->DeviceMemo, "Quorva-P5");
        EXPECT_TRUE(dynamic_cast<TFormQuorvaP5*>(form->DeviceWindow)) << "rebuilt for the detected model";
        EXPECT_DOUBLE_EQ(form->PtRatio, 100.0);
        EXPECT_DOUBLE_EQ(form->CtRatio, 20.0);
        EXPECT_EQ(form->GeneralSettings.PT1, "10000.0");
        EXPECT_EQ(form->OutputSettings.DI3Type, 1) << "the DI types of a P5 are read first";
        EXPECT_EQ(form->ErrorCount, 0);
        EXPECT_EQ(form->CommStatus, csNormal);
        Disconnect(conn);
    }
}

// A strict unit refuses any register it was not given: every page and cyclic read of every page,
// model and firmware line must still be answered in full.
TEST(QuorvaPProfileBlocks, ProfileAnswersEveryReadOfTheFamily)
{
    MeterSim sim;
    TQuorvaPProfile::FromModelText("P5").ApplyTo(sim, 7);
    sim.Unit(7)->Strict = true;
    for (const char* fw : { "1.00", "2.50", "3.01", "3.12", "A.01" }) {
        for (int model = 0; model < 4; ++model) {
            for (int page = 0; page <= 23; ++page) {
                TQuorvaPPollState s;
                s.Firmware = fw;
                s.ModelIndex = model;
                s.NetworkConnection = true;
                for (QString read : QuorvaPPageReads(page, s) + QuorvaPCyclicSequence(page, s)
                        + QuorvaPFirstReads(fw, model) + QStringList { QuorvaPIdentificationRead }) {
                    if (read.startsWith("01") || read.startsWith("99"))
                        read.replace(0, 2, "07");
                    const QByteArray request = QByteArray::fromHex(read.remove(',').toLatin1());
                    const std::optional<QByteArray> reply = sim.Serve(request, false, 0);
                    ASSERT_TRUE(reply.has_value()) << read.toStdString();
                    EXPECT_EQ(static_cast<std::uint8_t>(reply->at(1)), static_cast<std::uint8_t>(request.at(1)))
                        << read.toStdString() << " page " << page << " firmware " << fw;
                }
            }
        }
    }
    EXPECT_EQ(
        sim.Words(7, SimBank::Holding, 0xF000, 9), TQuorvaPProfile::FromModelText("FE:3.12").IdentificationWords());
    const std::optional<QByteArray> mac = sim.Serve(QByteArray::fromHex("FE03F0600003"), false, 0);
    ASSERT_TRUE(mac.has_value());
    EXPECT_EQ(mac->toHex(), "fe0306001234abcdef") << "the MAC answers at 254";
    EXPECT_EQ(TQuorvaPProfile::FromModelText("P3:1.20").ModelCode, "FA");
    EXPECT_EQ(TQuorvaPProfile::FromModelText("FU6:2.05").IdentificationText().mid(8, 4), "2.05");
}

} // namespace
