// A Quorva-P5 with its real window on a network connection: the connection object polls the
// simulated meter over Modbus TCP on 127.0.0.1, and the General page's writes pass the password
// gate first.

#include "ConnectionFixture.h"
#include "FormatSettings.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "QuorvaPFamily.h"
#include "QuorvaPProfile.h"
#include "frmPModbus.h"
#include "frmPassword.h"
#include "frmQP_BaseSettings.h"
#include "frmQuorvaP5.h"
#include "frmQuorvaP5Form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class QuorvaPOverTcp : public ConnectedFormFixture<TFormQuorvaP5Form, TFormQuorvaP5> {
protected:
    // Added as a P3: the meter identifies as a P5.
    QuorvaPOverTcp()
        : ConnectedFormFixture(dfQuorvaP, RegisterQuorvaPFamily, 0)
    {
    }
    void LoadMeter() override
    {
        TQuorvaPProfile meter = TQuorvaPProfile::FromModelText(QStringLiteral("P5:3.01"));
        meter.Password = 1234;
        meter.Address = 5;
        meter.ApplyTo(Sim, 5);
    }
};

TEST_F(QuorvaPOverTcp, GeneralPageWritesBehindThePasswordGate)
{
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->ModelIndex == 2 && Form->DevicePassword == "1234"; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Win() && Win()->PageFrame && !Win()->TimerOnShow->isActive(); }));

    // The General page over the network: "Change Password" in place of the password edit.
    Win()->PageControlIndex->setCurrentIndex(1);
    Win()->TreeViewSettings->setCurrentItem(Win()->TreeViewSettings->findItems("General", Qt::MatchExactly).value(0));
    // The page is filled once both of its blocks have been read.
    const auto filled = [this] {
        return Find<QLineEdit>("EditCT1") && Find<QLineEdit>("EditCT1")->text() == "200"
            && Find<QLineEdit>("EditRatedU")->text() == "220";
    };
    ASSERT_TRUE(QTest::qWaitFor(filled, 10000));
    auto* change = Find<QPushButton>("ButtonChangePassword");
    ASSERT_TRUE(change);
    EXPECT_FALSE(change->isHidden());
    EXPECT_TRUE(Find<QLineEdit>("EditPassword")->isHidden());
    EXPECT_TRUE(Find<QPushButton>("ButtonSetBaseSetting")->isEnabled()) << "the connection polls";

    // A wrong password sends nothing.
    Find<QLineEdit>("EditCT1")->setText("300");
    EnterPassword("4321");
    Asked.Answer(PromptAnswer::Ok);
    Find<QPushButton>("ButtonSetBaseSetting")->click();
    EXPECT_EQ(Asked.Pending(), 0);
    EXPECT_TRUE(Asked.Asked().last().Text.contains("Password is wrong"));
    EXPECT_TRUE(Form->CommandQueue.filter("01,10,").isEmpty());

    // The meter's password opens the way; the write carries it, and the read-back comes back.
    EnterPassword("1234");
    Asked.Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonSetBaseSetting")->click();
    EXPECT_EQ(Asked.Pending(), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sim.Holding(5, 0x1009) == 300; }, 10000));
    EXPECT_EQ(Sim.Holding(5, 0x1000), 1234);
    EXPECT_TRUE(Sim.RequestLog().contains("05,03,10,00,00,2D"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->CommandQueue.isEmpty(); }, 10000));
    EXPECT_EQ(Form->GeneralSettings.CT1, "300");
    EXPECT_EQ(Form->DeviceAddress, 5);
}

TEST_F(QuorvaPOverTcp, TouCalendarAndHolidayCodesGoOverTheNetwork)
{
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->ModelIndex == 2 && Form->DevicePassword == "1234"; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Win() && Win()->PageFrame && !Win()->TimerOnShow->isActive(); }));
    Win()->PageControlIndex->setCurrentIndex(1);

    // The TOU page, filled from the meter's calendar, sends a typed season.
    Win()->TreeViewSettings->setCurrentItem(Win()->TreeViewSettings->findItems("TOU", Qt::MatchExactly).value(0));
    // The page is filled once the last holidays have been read.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return Find<QLineEdit>("EditOfficialHoliday30")
                && Find<QLineEdit>("EditOfficialHoliday30")->text() == "00-00 00";
        },
        10000));
    EXPECT_EQ(Find<QLineEdit>("EditTimeZone1")->text(), "01-01 01");
    EXPECT_EQ(Find<QLineEdit>("EditDayTime1_1")->text(), "00:00 01");
    Find<QLineEdit>("EditTimeZone2")->setText("06-01 02");
    EnterPassword("1234");
    Asked.Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonSetTOUSetting")->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sim.Holding(5, 0x1143) == 6; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->CommandQueue.isEmpty(); }, 10000));
    EXPECT_EQ(Find<QLineEdit>("EditTimeZone2")->text(), "06-01 02");

    // The holiday page sends its rows through function 0x6A.
    Win()->TreeViewSettings->setCurrentItem(
        Win()->TreeViewSettings->findItems("TOU Holiday", Qt::MatchExactly).value(0));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Find<QLineEdit>("EditYearSettings1"); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->CommandQueue.isEmpty(); }, 10000));
    Find<QLineEdit>("EditHolidayStartYear")->setText("2024");
    Find<QLineEdit>("EditHolidayEndYear")->setText("2024");
    Form->HolidayCodes.ActualDate[0] = "12/25/2024";
    Form->HolidayCodes.HolidayCode[0] = 1;
    Form->HolidayCodes.Sched[0] = 0;
    EnterPassword("1234");
    Asked.Answer(PromptAnswer::Yes);
    Find<QPushButton>("ButtonSetTOUHolidaySetting")->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sim.Holding(5, 0xF601) == 0x1801; }, 10000));
    EXPECT_EQ(Sim.Holding(5, 0xF600), 0x0C19);
    EXPECT_FALSE(Sim.RequestLog().filter(QRegularExpression("^05,6A,F6,00,00,64,C8,")).isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->CommandQueue.isEmpty(); }, 10000));
    EXPECT_EQ(Sim.Holding(5, 0x1130), 2024);
    EXPECT_EQ(Form->HolidayCodes.ActualDate[0], "12/25/2024");
}

} // namespace
