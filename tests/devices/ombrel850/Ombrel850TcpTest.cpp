// An Ombrel 852 with its real window on a network connection: the connection object polls the
// simulated meter over Modbus TCP on 127.0.0.1, as a person trying the program would.

#include "Clock.h"
#include "ConnectionFixture.h"
#include "FormatSettings.h"
#include "IniFile.h"
#include "MeterSim.h"
#include "Ombrel850Family.h"
#include "Ombrel850LogSim.h"
#include "Ombrel850Profile.h"
#include "Prompts.h"
#include "frmOmb850_DataLog.h"
#include "frmOmb850_Energy.h"
#include "frmOmb850_MeterInfo.h"
#include "frmOmbrel850.h"
#include "frmOmbrel850Form.h"
#include "frmPModbus.h"
#include "glbOmbrel850Reads.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Runs a full connection object and its device window against a simulated meter over Modbus TCP.
// LoadMeter fills slave 5 before a test begins, and each test then opens the port, starts polling
// and waits with qWaitFor, which keeps the Qt event loop running so that requests, replies and
// page updates can take place. Prompts and dialogs are answered from a script in Asked that must
// be filled before the click or call that opens them. Results are checked twice, in the registers
// of the simulator and in what the window shows after the read-back.
class Ombrel850OverTcp : public ConnectedFormFixture<TFormOmbrel850Form, TFormOmbrel850> {
protected:
    // Added as an Ombrel 851: the meter identifies as an 852.
    Ombrel850OverTcp()
        : ConnectedFormFixture(dfOmbrel850, RegisterOmbrel850Family, 0)
    {
    }
    void LoadMeter() override
    {
        TOmbrel850Profile meter = TOmbrel850Profile::FromModelText(QStringLiteral("852:2.60"));
        meter.Password = 4321;
        meter.ApplyTo(Sim, 5);
        Sim.SetFloat(5, 0x2002, 231.5f); // voltage A
        Sim.SetFloat(5, 0x2100 + 2, 1.25f); // channel 1, active power
    }
};

TEST_F(Ombrel850OverTcp, PickAUserSetTheClockAndPresetAnEnergy)
{
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text("LabelU1") == "231.5 V"; }, 15000))
        << Text("LabelU1").toStdString();
    // The form was registered with index 0, so index 1 and the name can only come from the
    // identification that was polled.
    EXPECT_EQ(Form->ModelIndex, 1);
    EXPECT_EQ(Form->DeviceTypeName, "Ombrel 852");
    EXPECT_EQ(Form->DevicePassword, "4321");

    // The user picks "Shop (CH101)" and sees its power.
    auto* users = Find<QComboBox>("ComboUser");
    ASSERT_TRUE(users);
    // The list is filled from replies, so an index set before the three entries arrive would
    // select nothing.
    ASSERT_TRUE(QTest::qWaitFor([users] { return users->count() == 3; }, 10000));
    EXPECT_EQ(users->itemText(0), "Shop (CH101)");
    users->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it by hand.
    emit users->activated(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text("LabelPu_A") == "1.250 kW"; }, 10000));

    // Device Information: the clock is set to the computer's, behind the password.
    Show("Device Information");
    auto* info = qobject_cast<TFrameOmb850_MeterInfo*>(Win()->PageFrame);
    ASSERT_TRUE(info);
    EnterPassword("4321");
    Asked.Answer(PromptAnswer::Yes);
    info->ButtonCaliClock->click();
    // The clock register holds a two-digit year: 2031 would be stored as 31.
    const int year = QDate::currentDate().year() % 100;
    ASSERT_TRUE(QTest::qWaitFor([this, year] { return Sim.Holding(5, 0x1054) == year; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return Text("DeviceClock").startsWith(QString::number(QDate::currentDate().year())); }, 10000))
        << Text("DeviceClock").toStdString();

    // Energy: a click on the incoming Ep_a value presets it.
    Show("Energy");
    auto* energy = qobject_cast<TFrameOmb850_Energy*>(Win()->PageFrame);
    ASSERT_TRUE(energy);
    EnterPassword("4321");
    Asked.OnDialog([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(QStringLiteral("123.4 kWh"));
        dialog.accept();
    });
    energy->PresetClick(QStringLiteral("RTEpin_A"));
    // The energy is stored in tenths of a kWh, so 123.4 kWh becomes 1234. The next wait needs the
    // polled value to come back through the same scaling.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sim.Long(5, 0x2500) == 1234u; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text("RTEpin_A") == "123.4 kWh"; }, 10000));
    // Zero pending means that every scripted answer was used up, so no expected prompt failed to
    // appear.
    EXPECT_EQ(Asked.Pending(), 0);
    EXPECT_EQ(Form->ErrorCount, 0);
}

TEST_F(Ombrel850OverTcp, ImportedSettingsAreSentWholeHolidaysIncluded)
{
    // The preparation write's pause runs on the manual clock.
    ManualClock time;
    // Locals are destroyed in reverse order, so the scope ends before the clock it was given.
    ClockScope timeScope(time);
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->DevicePassword == "4321"; }, 15000));
    // Every settings page read once, then kept in a settings file that a person edits.
    for (int page : { 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 })
        Form->CommandQueue += Ombrel850PageReads(page, Form->PollState());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->CommandQueue.isEmpty(); }, 30000));
    // An empty queue does not by itself prove that the last reply has been stored, so the test
    // also waits for a holiday date in the form's own data.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->HolidayCodes.ActualDate[0] == "12/25/2024"; }, 10000));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("meter.pmt"));
    Form->ExportSettingsFile(file, false);
    {
        // The inner block ends the life of the IniFile before the import opens the same file.
        IniFile ini(file);
        ini.WriteString(QStringLiteral("Quorva-P5"), QStringLiteral("ActualDate2"), QStringLiteral("07/04/2026"));
        ini.WriteInteger(QStringLiteral("Quorva-P5"), QStringLiteral("HolidayCode2"), 1);
        ini.WriteInteger(QStringLiteral("Quorva-P5"), QStringLiteral("Sched2"), 4);
        // Years count from 0 in this key and entries from 1, so Year1Hiliday2 is
        // Years[1].Hiliday[1], as checked at the end.
        ini.WriteString(QStringLiteral("Ombrel850"), QStringLiteral("Year1Hiliday2"), QStringLiteral("07-04 5"));
        ini.WriteString(QStringLiteral("Ombrel850"), QStringLiteral("TimeZone2"), QStringLiteral("06-01 02"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    ASSERT_TRUE(Form->ImportSettingsFile(file));

    // Import and Update Device: the password once, the erase warning, the module restarts declined.
    int passwords = 0;
    Asked.OnDialog([&passwords](QDialog& dialog) {
        ++passwords;
        dialog.findChild<QLineEdit*>(QStringLiteral("EditPasswordInput"))->setText(QStringLiteral("4321"));
        dialog.accept();
    });
    Asked.Answer(PromptAnswer::Yes).Answer(PromptAnswer::No).Answer(PromptAnswer::No);
    Form->SendAllSettings();
    // The count is checked with no wait, so the password has to be asked inside SendAllSettings
    // and not later from the event loop.
    EXPECT_EQ(passwords, 1);
    // The high byte is the year after 2000 and the low byte the holiday code: 2026 with code 1
    // gives 0x1A01.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sim.Holding(5, 0xFB03) == 0x1A01; }, 30000));
    // The read-backs come last.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->CommandQueue.isEmpty(); }, 30000));
    EXPECT_EQ(Sim.Holding(5, 0xFB02), 0x0704);
    // Fifty rows of two registers fill 0xFB00 to 0xFB63. The schedules follow with one register a
    // row, so row 2 is at 0xFB65.
    EXPECT_EQ(Sim.Holding(5, 0xFB65), 4);
    // An entry takes three registers, month, day and schedule, so the second entry of this year
    // block starts at offset 3 and its schedule is at offset 5.
    EXPECT_EQ(Sim.Holding(5, 0x415F + 3), 7);
    EXPECT_EQ(Sim.Holding(5, 0x415F + 5), 5);
    EXPECT_EQ(Sim.Holding(5, 0x10B3), 6);
    EXPECT_EQ(Form->HolidayCodes.ActualDate[1], "07/04/2026");
    // The file said "07-04 5". The two-digit schedule shows that this text was rebuilt from the
    // meter's reply and is not the imported one.
    EXPECT_EQ(Form->TouHolidaySettings.Years[1].Hiliday[1], "07-04 05");
}

TEST_F(Ombrel850OverTcp, ReadADataLogAndSaveIt)
{
    Ombrel850LogSim::SetDataLogRecords(Sim, 5, 0, 40);
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text("LabelU1") == "231.5 V"; }, 15000));
    Show("Data Log");
    auto* page = qobject_cast<TFrameOmb850_DataLog*>(Win()->PageFrame);
    ASSERT_TRUE(page);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return page->ButtonReadAll->isEnabled() && Text("LabelUsedRecord1") == "40"; }, 15000));
    Asked.Answer(PromptAnswer::Yes);
    page->ButtonReadAll->click();
    EXPECT_TRUE(page->IsReadingLog());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->IsReadingLog(); }, 30000));
    // The newest 50 of 40: every record, eight a window.
    EXPECT_EQ(page->Model->rowCount(), 40);
    EXPECT_EQ(page->Model->index(39, 0).data().toString(), "39");
    EXPECT_EQ(page->LabelDescription->text(), "Data Log 1  (0~39)");

    QTemporaryDir dir;
    Asked.AnswerFile(dir.filePath(QStringLiteral("log.csv")), 1);
    page->ButtonSave->click();
    QFile file(dir.filePath(QStringLiteral("log.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Splitting on CR LF also checks the line ends, and SkipEmptyParts drops the empty piece after
    // the last one.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One heading line and 40 records make 41 lines, so lines[40] is record 39.
    ASSERT_EQ(lines.size(), 41);
    EXPECT_TRUE(lines[40].startsWith(QLatin1String("39,2024-01-17 17:45:00,239.0,"))) << lines[40].toStdString();
    EXPECT_EQ(Asked.Pending(), 0);
    EXPECT_EQ(Form->ErrorCount, 0);
}

} // namespace
