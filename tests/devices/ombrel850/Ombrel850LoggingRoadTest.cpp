// Started with "/L", the program connects, reads a simulated Ombrel 861 with two users and logs the
// incoming supply and each user into CSV files of their own.
#include "DeviceFormWidget.h"
#include "MainWindowFixture.h"
#include "MeterSim.h"
#include "Ombrel850Family.h"
#include "Ombrel850Profile.h"
#include "ProgramHome.h"
#include "Prompts.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmDeviceLogic.h"
#include "frmMain.h"
#include "glbMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

class Ombrel850LoggingRoad : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(CopyShippedTemplates(Home + "TMPL", { "Mon_Ombrel850.*" }));
        UseFamily(dfOmbrel850, RegisterOmbrel850Family);
        TOmbrel850Profile meter = TOmbrel850Profile::ForModel(2, QStringLiteral("1.10"));
        meter.Readings = true;
        meter.Users = { { { "Shop", true, 1 }, { "Office", true, 20 }, { "", false, 0 } } };
        meter.ApplyTo(Sim, 1);
        ASSERT_TRUE(Sim.StartTcp());
        // Real-time, demand, energy, pulse inputs, DI counters and TOU energy, as CSV every 20 s (the 30
        // reads of a cycle fit the connection's capacity).
        ASSERT_TRUE(WriteOneMeterIni(Home, Sim.TcpPort(),
            "DevTypeIndex=19\r\nDevTypeName=Ombrel 861\r\nDevAddr=1\r\nDevMemo=Mains\r\n"
            "MonEnabled=1\r\nMonItems=1,1,0,0,1,1,1,1\r\nMonIntervalMin=20\r\nMonUnitIsSec=1\r\nLogFileFormat=1\r\n"));
    }
    bool HasRecord(const QString& part) const { return !FirstCsvRecord(Csv(part)).isEmpty(); }

    MeterSim Sim;
};

TEST_F(Ombrel850LoggingRoad, StartedWithLLogsTheSupplyAndEveryUser)
{
    Launch({ "/L" });
    ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window, [&] {
        // The meter's users are known before logging starts (the 30 s the program waits).
        auto* form = TDeviceFormWidget::DeviceOf<TFormDeviceLogic>(Window->findChild<TDeviceFormWidget*>());
        ASSERT_TRUE(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->LogGroupList.size() == 2; }, 20000));
        EXPECT_EQ(form->LogGroupList, QStringList({ "Shop (CH101)", "Office (CH302)" }));
    }));
    ASSERT_TRUE(Window->LoggingRunning);
    EXPECT_TRUE(Script.Asked().isEmpty());

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return HasRecord("Office (CH302).Energy(TOU)") && HasRecord("Shop (CH101).Real-Time"); }, 30000));
    const QStringList supply = Csv("Real-Time");
    ASSERT_GE(supply.size(), 2);
    EXPECT_TRUE(supply[0].startsWith("Time,Volts AN (V)"));
    EXPECT_EQ(supply[1].split(',').value(1), "230");
    const QStringList shop = Csv("Shop (CH101).Real-Time");
    EXPECT_EQ(shop[1].split(',').value(9), "1.5") << "channel 1's current";
    const QStringList office = Csv("Office (CH302).Energy(TOU)");
    EXPECT_EQ(office[1].split(',').value(20), "2000") << "user 2's TOU total";
    EXPECT_TRUE(HasRecord("Counter"));
    EXPECT_TRUE(Csv("Shop (CH101).Counter").isEmpty()) << "DI logs are the device's only";
    Window.reset();
    AppClosing = false;
}

} // namespace
