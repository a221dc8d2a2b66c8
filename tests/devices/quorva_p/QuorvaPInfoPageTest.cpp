/*
 * Tests the Device Information page of the Quorva-P family in its real device window, against a
 * simulated meter. Open configures meter and connection, starts the form, selects the page and
 * drains the first traffic; from then on Feed hands in register blocks and the tests read the
 * labels back. The button tests run the other way: a prompt answer is queued, the click leaves a
 * request in CommandQueue or sets ClockSyncPending, and Drain or Exchange carries it to the
 * simulator. Tests that open several models in a row reset Form in between, since all openings
 * share one fixture.
 */
#include "FamilyWindowFixture.h"
#include "FormatSettings.h"
#include "QuorvaPFormFixture.h"
#include "frmQP5_ChangePassword.h"
#include "frmQP_MeterInfo.h"
#include "frmQuorvaP5.h"
#include "glbQuorvaPFormat.h"
#include "glbQuorvaPWrites.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A Quorva-P device with its real device window on the Device Information page.
class QuorvaPInfoPage : public FamilyWindowFixture<QuorvaPFormFixture, TFormQuorvaP5> {
protected:
    // Meter and Connection are filled in before the window is created and started, so that the
    // first exchanges already see the chosen model, password and kind of connection. When the form
    // reports another firmware, the ASSERT leaves Open but not the calling test.
    void Open(int modelIndex, const QString& firmware, bool network = false)
    {
        Meter = TQuorvaPProfile::ForModel(modelIndex, firmware);
        Meter.Password = 12;
        Connection.Network = network;
        CreateWindowed(modelIndex);
        Start();
        ASSERT_EQ(Form->FirmwareVersion, firmware);
        Select(Win()->TreeViewData, "Device Information");
        // Sends what the start and the page selection have queued, so that it does not mix with
        // the requests a test looks at.
        Drain();
    }
    // A missing child is recorded as a failure under its name and comes back as nullptr. Text
    // dereferences the result, so its name has to exist on the current page as a QLabel.
    template <class T = QLabel> T* Child(const char* name) const
    {
        T* child = Win() && Win()->PageFrame ? Win()->PageFrame->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_TRUE(child) << name;
        return child;
    }
    QString Text(const char* name) const { return Child(name)->text(); }
    // isVisibleTo tells whether the widget would show if the page frame did, so the result does
    // not depend on the window being on screen. A name the page lacks counts as not shown and
    // records no failure of its own.
    bool Shown(const char* name) const
    {
        auto* w = Win()->PageFrame->findChild<QWidget*>(QLatin1String(name));
        return w && w->isVisibleTo(Win()->PageFrame);
    }
};

TEST_F(QuorvaPInfoPage, NewerPageShowsIdentificationClockAndRunTimes)
{
    // The frame class depends on the firmware as well as the model: model 2 gets
    // TFrameQP9_MeterInfo at 3.05, but TFrameQP5_MeterInfo at 2.50 in the reset test below.
    Open(2, "3.05");
    ASSERT_EQ(QString::fromLatin1(Win()->PageFrame->metaObject()->className()), "TFrameQP9_MeterInfo");
    EXPECT_EQ(Text("LabelDevType"), Meter.IdentificationText().left(4).trimmed());
    EXPECT_EQ(Text("LabelSoftVersion"), "3.05");

    // Year 24 is shown as it comes; weekday 0 is Sunday.
    Feed(0x2280, { 24, 3, 5, 14, 7, 9, 0, 0, 12345, 0, 250, 0x0001, 0x0000 });
    // The block has thirteen registers: seven for the clock, then three run times of two registers
    // each, high word first, in hundredths of an hour. So 0 and 12345 give 123.45, and 0x0001,
    // 0x0000 is 65536, which gives 655.36.
    EXPECT_EQ(Text("LabelDeviceTime"), "24-03-05 14:07:09, SUN");
    EXPECT_EQ(Text("LabelDevTotalRunTime"), "123.45 Hours");
    EXPECT_EQ(Text("LabelLoadRunTime"), "2.50 Hours");
    EXPECT_EQ(Text("LabelDevRunTime"), "655.36 Hours");
    Feed(0x2280, { 2024, 12, 31, 23, 59, 58, 7, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(Text("LabelDeviceTime"), "2024-12-31 23:59:58") << "no weekday outside 0-6";
    Feed(0x2280, QVector<std::uint16_t>(12, 1));
    EXPECT_EQ(Text("LabelDeviceTime"), "2024-12-31 23:59:58") << "a short block is not the block";

    // The texts of the serial number and the manufacturer block end at their first zero byte.
    QVector<std::uint16_t> serial(16, 0);
    serial[0] = 0x534E; // "SN"
    serial[1] = 0x3100; // "1", then the end
    // These are the characters "99". They lie behind the zero byte and must not reach the label.
    serial[2] = 0x3939;
    Feed(0xF040, serial);
    EXPECT_EQ(Text("LabelSerialNo"), "SN1");
    // Each register holds two characters. Registers 0-15 are the manufacturer, 15 * 2 + 1 = 31
    // letters here; 16-31 are the model, "MM" and 30 letters; 32-39 are the options, "OO" and 14
    // letters.
    QVector<std::uint16_t> maker(40, 0x4141);
    maker[15] = 0x4100; // "A" ends the manufacturer, the model and options run to their last register
    maker[16] = 0x4D4D;
    maker[32] = 0x4F4F;
    Feed(0xF068, maker);
    EXPECT_EQ(Text("LabelManufacturer"), QString(31, QLatin1Char('A')));
    EXPECT_EQ(Text("LabelModel"), QStringLiteral("MM") + QString(30, QLatin1Char('A')));
    EXPECT_EQ(Text("LabelOptions"), QStringLiteral("OO") + QString(14, QLatin1Char('A')));

    auto* memo = Child<QPlainTextEdit>("MemoWiringCheck");
    Feed(0x22C0, { 0, 10, 1 });
    EXPECT_EQ(memo->toPlainText(), "OK");
    EXPECT_EQ(Text("LabelSealStatus"), "Sealed");
    EXPECT_EQ(Child("LabelSealStatus")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(Text("LabelCurrentTariff"), "Peak");
    // 0x4001 sets bits 0 and 14, which give the two lines; 0x8888 adds bits 3, 7, 11 and 15, which
    // have no text.
    Feed(0x22C0, { 0x4001 | 0x8888, 9, 4 });
    EXPECT_EQ(memo->toPlainText(), "V A lacked phase\nI C wired error\n") << "bits 3, 7, 11 and 15 not shown";
    EXPECT_EQ(Text("LabelSealStatus"), "Open");
    EXPECT_EQ(Text("LabelCurrentTariff"), "");
    // The function itself ends its lines with CR LF. The memo check above sees a bare LF because
    // QPlainTextEdit returns its text that way.
    EXPECT_EQ(QuorvaP::WiringCheckText(0x4001), "V A lacked phase\r\nI C wired error\r\n");

    // A module the page does not know shows dashes.
    Feed(0xF010, { 0x5831, 0x3030, 0x3130, 0x3032, 0x3430, 0x3330, 0x3530 });
    EXPECT_EQ(Text("LabelModuleType"), "--");
    // The registers spell "E1", "100", "200", "240305": module code, hardware version, software
    // version and release date. The field borders do not follow the register borders, as 0x3032
    // holds the last digit of one version and the first of the next.
    Feed(0xF010, { 0x4531, 0x3130, 0x3032, 0x3030, 0x3234, 0x3033, 0x3035 });
    EXPECT_EQ(Text("LabelModuleType"), "E1 (QEM-Net)");
    EXPECT_EQ(Text("LabelMoHardVersion"), "1.00");
    EXPECT_EQ(Text("LabelMoSoftVersion"), "2.00");
    EXPECT_EQ(Text("LabelMoReleaseDate"), "2024-03-05");
}

TEST_F(QuorvaPInfoPage, ModelNamesFromTheIdentification)
{
    // The letters alone do not settle the name: FU05 is known while FU09 is not.
    const std::pair<const char*, const char*> cases[] = {
        { "FE0X", "Quorva-P5" },
        { "FL01", "Quorva-P6" },
        { "FU05", "Quorva-P5" },
        { "FU09", "Unknown" },
        { "FP03", "Quorva-P3" },
        { "FX01", "Unknown" },
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(QuorvaP::ModelNameOf(QString::fromLatin1(id)), name) << id;
}

TEST_F(QuorvaPInfoPage, OlderPagesShowTheClockRowsOfTheirModel)
{
    Open(1, "2.00");
    ASSERT_EQ(QString::fromLatin1(Win()->PageFrame->metaObject()->className()), "TFrameQP_MeterInfo");
    EXPECT_TRUE(Shown("LabelLoadRunTime"));
    EXPECT_FALSE(Shown("LabelDevTemp"));
    EXPECT_TRUE(Shown("ButtonCaliClock"));
    EXPECT_FALSE(Shown("LabelModuleType"));
    EXPECT_TRUE(Text("LabelDevName").endsWith("(Quorva-P4)")) << Text("LabelDevName").toStdString();
    Feed(0x0184, { 2024, 3, 5, 4, 7, 9 });
    // The hour has no leading zero on this page, and six registers carry no weekday. The page of
    // model 3 below pads the hour and adds the day.
    EXPECT_EQ(Text("LabelDeviceTime"), "2024-03-05 4:07:09");
    Feed(0x0180, { 0, 1234, 0, 5 });
    // Run times count in tenths of an hour here, not hundredths: 1234 gives 123.4.
    EXPECT_EQ(Text("LabelDevRunTime"), "123.4 Hours");
    EXPECT_EQ(Text("LabelLoadRunTime"), "0.5 Hours");
    // The old form has to be gone before Open builds the next one on the same fixture.
    Form.reset();

    Open(0, "2.00");
    EXPECT_TRUE(Shown("LabelDevTemp")) << "in the row where the P4 shows Load Run-Time";
    EXPECT_FALSE(Shown("LabelLoadRunTime"));
    EXPECT_FALSE(Shown("ButtonCaliClock"));
    Form.reset();

    Open(3, "2.00");
    ASSERT_EQ(QString::fromLatin1(Win()->PageFrame->metaObject()->className()), "TFrameQP5_MeterInfo");
    EXPECT_FALSE(Shown("LabelDeviceTime"));
    EXPECT_FALSE(Shown("ButtonCaliClock"));
    EXPECT_EQ(Child<QFrame>("Panel116")->height(), 114);
    Feed(0x0184, { 2024, 3, 5, 4, 7, 9, 2 });
    // The label is hidden on this model, yet a clock block still sets its text.
    EXPECT_EQ(Text("LabelDeviceTime"), "2024-03-05 04:07:09, TUE");
}

TEST_F(QuorvaPInfoPage, PcTimeBecomesTheNextCyclicRequest)
{
    Open(2, "3.05");
    // With the queue empty, the next exchange is free for the cyclic request that carries the
    // clock.
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonCaliClock")->click();
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Text, "Are you sure you want to set device clock?");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    // The click queues nothing and just raises this flag. The exchange that follows writes seven
    // registers from 0x2280: 07E8 is 2024, 0D is 13, 2D is 45, and the closing 06 is Saturday.
    // Once it is sent, the flag drops again.
    EXPECT_TRUE(Form->ClockSyncPending);
    // 2024-03-09 13:45:07, a Saturday.
    EXPECT_EQ(Exchange(), "05,10,22,80,00,07,0E,07,E8,00,03,00,09,00,0D,00,2D,00,07,00,06");
    EXPECT_FALSE(Form->ClockSyncPending);
    EXPECT_EQ(Sim.Holding(5, 0x2280), 2024);
}

TEST_F(QuorvaPInfoPage, CustomClockWritesSixOrSevenRegisters)
{
    // The custom time is 2024-03-05 14:07:09. Seven registers (14 bytes, 0E) end with weekday 2,
    // Tuesday; six (12 bytes, 0C) stop at the seconds. Model 1 changes from six to seven between
    // firmware 2.00 and 2.01, at the same address 0x0184.
    const std::tuple<int, const char*, QString> cases[] = {
        { 2, "3.05", "01,10,22,80,00,07,0E,07,E8,00,03,00,05,00,0E,00,07,00,09,00,02" },
        { 1, "2.00", "01,10,01,84,00,06,0C,07,E8,00,03,00,05,00,0E,00,07,00,09" },
        { 1, "2.01", "01,10,01,84,00,07,0E,07,E8,00,03,00,05,00,0E,00,07,00,09,00,02" },
    };
    for (const auto& [model, firmware, request] : cases) {
        SCOPED_TRACE(firmware);
        Open(model, QString::fromLatin1(firmware));
        Form->CommandQueue.clear();
        EXPECT_EQ(Child<QDateEdit>("DatePickerCustomTime")->date(), QDate(2000, 1, 1));
        Child<QRadioButton>("RadioButtonCustomTime")->setChecked(true);
        Child<QDateEdit>("DatePickerCustomTime")->setDate(QDate(2024, 3, 5));
        Child<QTimeEdit>("TimePickerCustomTime")->setTime(QTime(14, 7, 9));
        Asked->Answer(PromptAnswer::No);
        Child<QPushButton>("ButtonCaliClock")->click();
        // Answering No must leave no trace, otherwise the comparison after the second click would
        // find two requests.
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        Asked->Answer(PromptAnswer::Yes);
        Child<QPushButton>("ButtonCaliClock")->click();
        EXPECT_EQ(Form->CommandQueue, QStringList { request });
        // A chosen time goes out as a queued request, unlike the PC time, which waits for the
        // cyclic one.
        EXPECT_FALSE(Form->ClockSyncPending);
        Form.reset();
    }
}

TEST_F(QuorvaPInfoPage, ResetsAskThenWriteAndFollowTheConnection)
{
    Open(2, "3.05");
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonClearTotalRunTime")->click();
    EXPECT_EQ(Asked->Asked().back().Text, "Are you sure you want to reset Device Total Run-Time?");
    // Writes the value 10 to register 0x101B. Queued requests start with 01; the device's own
    // address, 5 here, takes its place on sending.
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,10,1B,00,01,02,00,0A" });
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x101B), 10);

    // Without a running connection the four writing buttons must be disabled, once the enabling
    // pass has been run.
    Connection.Running = false;
    Form->ForwardUpdatePageEnabling();
    for (const char* name :
        { "ButtonClearTotalRunTime", "ButtonClearRunTime", "ButtonResetLoadTime", "ButtonCaliClock" })
        EXPECT_FALSE(Child<QPushButton>(name)->isEnabled()) << name;
    Form.reset();

    // The older pages show dashes for the module whenever enabling runs while connected.
    Connection.Running = true;
    Open(2, "2.50");
    ASSERT_EQ(QString::fromLatin1(Win()->PageFrame->metaObject()->className()), "TFrameQP5_MeterInfo");
    // A known text is planted so that its replacement by dashes can be seen.
    Child("LabelModuleType")->setText("E1 (QEM-Net)");
    Form->ForwardUpdatePageEnabling();
    EXPECT_EQ(Text("LabelModuleType"), "--");
    EXPECT_EQ(Text("LabelProfibusAddr"), "--");
    // A Profibus address while a QEM-Net module is shown changes nothing.
    Feed(0xF010, { 0x4531, 0x3130, 0x3032, 0x3030 });
    Feed(0xFF00, { 17 });
    EXPECT_EQ(Text("LabelProfibusAddr"), "--");
    // 0x5031 spells "P1", the Profibus module. With it shown, the same address block that was
    // ignored before now sets the label.
    Feed(0xF010, { 0x5031, 0x3130, 0x3032, 0x3030 });
    Feed(0xFF00, { 17 });
    EXPECT_EQ(Text("LabelModuleType"), "P1 (QEM-Profi)");
    EXPECT_EQ(Text("LabelProfibusAddr"), "17");
}

TEST_F(QuorvaPInfoPage, ChangePasswordChecksTheOldOneAndKeepsTheAddress)
{
    // The password 12 set in Open appears as the four digits "0012", and the old password has to
    // be typed in exactly that form.
    Open(2, "3.05", true);
    ASSERT_EQ(Form->DevicePassword, "0012");
    Form->PasswordAccepted = true;
    Form->CommandQueue.clear();
    // Types into the edits key by key, so that their own input rules apply as for a user. The
    // dialog closes as accepted even when the change is refused, so the prompts and the queue tell
    // the cases apart.
    const auto run = [this](const char* oldText, const char* newText, const char* repeat) {
        TFormQP5_ChangePassword dialog(Win(), *Form);
        EXPECT_EQ(dialog.windowTitle(), "Change Password");
        QTest::keyClicks(dialog.EditOldPassword, QString::fromLatin1(oldText));
        QTest::keyClicks(dialog.EditNewPassword, QString::fromLatin1(newText));
        QTest::keyClicks(dialog.EditRepeatPassword, QString::fromLatin1(repeat));
        dialog.ButtonOK->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    };
    // One answer for each of the four refused attempts below.
    Asked->Answer(PromptAnswer::Ok).Answer(PromptAnswer::Ok).Answer(PromptAnswer::Ok).Answer(PromptAnswer::Ok);
    // "12" and " 012" have the same numeric value as "0012" but are refused, so the comparison is
    // one of text.
    run("12", "0345", "0345");
    run(" 012", "0345", "0345");
    run("0012", "0345", "0346");
    run("0012", "-1", "-1");
    ASSERT_EQ(Asked->Asked().size(), 4);
    EXPECT_EQ(Asked->Asked()[0].Text, "Old password is incorrect");
    EXPECT_EQ(Asked->Asked()[1].Text, "Old password is incorrect");
    EXPECT_EQ(Asked->Asked()[2].Text, "The new password entered twice is inconsistent");
    EXPECT_TRUE(Form->CommandQueue.isEmpty()) << "-1 is no password the edits could enter again";
    EXPECT_TRUE(Form->PasswordAccepted);

    // A General write that moves the device to address 7 is waiting; the password change
    // queued after it must not move the device back.
    Form->CommandQueue += "01,10,10,00,00,04,08,00,0C,00,07,25,80,00,00";
    // The waiting request writes four registers from 0x1000: the password 12, then the address 7,
    // and two more. A password change that rewrote the whole group would put the old address back.
    run("0012", "0345", "0345");
    // One register is written, 0x0159 = 345, followed by a read of 0x2D = 45 registers from the
    // same start.
    EXPECT_EQ(Form->CommandQueue.mid(1), (QStringList { "01,10,10,00,00,01,02,01,59", "01,03,10,00,00,2D" }));
    EXPECT_FALSE(Form->PasswordAccepted) << "the next write asks again";
    Drain();
    EXPECT_EQ(Form->DeviceAddress, 7) << Sent.join(' ').toStdString();
    // The simulator is asked at address 7, which shows that the password write followed the device
    // to its new address.
    EXPECT_EQ(Sim.Holding(7, 0x1000), 345);
    EXPECT_EQ(Form->DevicePassword, "0345");
}

TEST(QuorvaPPassword, ReadBackFollowsFirmwareAndModel)
{
    // Firmware 3.01 keeps the password at 0x1000 and reads 45 registers back; 2.01 uses 0x0100 and
    // reads 20.
    EXPECT_EQ(
        QuorvaP::PasswordRequests(7, "3.01", 0), (QStringList { "01,10,10,00,00,01,02,00,07", "01,03,10,00,00,2D" }));
    EXPECT_EQ(
        QuorvaP::PasswordRequests(7, "2.01", 0), (QStringList { "01,10,01,00,00,01,02,00,07", "01,03,01,00,00,14" }));
    // At firmware 2.00 the length of the read depends on the model: 0x0D = 13 registers for model
    // 1, 0x14 = 20 for model 2, 0x13 = 19 for model 3.
    EXPECT_EQ(QuorvaP::PasswordRequests(7, "2.00", 1).at(1), "01,03,01,00,00,0D");
    EXPECT_EQ(QuorvaP::PasswordRequests(7, "2.00", 2).at(1), "01,03,01,00,00,14");
    EXPECT_EQ(QuorvaP::PasswordRequests(7, "2.00", 3).at(1), "01,03,01,00,00,13");
}

} // namespace
