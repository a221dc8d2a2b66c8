// System Status and Device Information pages against the simulated meter.

#include "QuorvaKWindowFixture.h"

#include "frmQK_MeterInfo.h"
#include "frmQK_SystemStatus.h"
#include "glbMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Labels fill in two ways here: by exchanges with the simulated meter (Drain, ExchangeUntil), or
// by a block handed straight to the device with Feed. A label stays empty until its first block is
// in, so the tests wait on its text.
class QuorvaKStatusPages : public QuorvaKWindowFixture {
protected:
    // Choosing the node is what puts the page in PageFrame, so the window has to exist first. The
    // closing Drain clears the command queue, so later checks of CommandQueue see what the test's
    // own clicks put there.
    void Open(int model, const char* profile, const char* node)
    {
        CreateWindowed(model, QString::fromLatin1(profile));
        Start();
        Select(Win()->TreeViewData, QString::fromLatin1(node));
        Drain();
    }
    TFrameQK_SystemStatus* Status() const { return qobject_cast<TFrameQK_SystemStatus*>(Win()->PageFrame); }
    // isVisibleTo asks whether the label would show if its page did, so the result holds even when
    // the window itself is not on the screen.
    bool Shown(const char* name) const { return Label(name) && Label(name)->isVisibleTo(Win()->PageFrame); }
    QColor Colour(const char* name) const { return Label(name)->palette().color(QPalette::WindowText); }
};

TEST_F(QuorvaKStatusPages, QuorvaKDBelow210ReadsAndSetsTheClockWithoutWeekday)
{
    Open(1, "KD:2.05", "System Status");
    ASSERT_TRUE(Status());
    EXPECT_FALSE(Shown("LabelDevTemp")) << "no temperature on the KD";
    EXPECT_FALSE(Shown("LabelSealStatus")) << "no seals below 3.01";
    EXPECT_FALSE(Shown("LabelMTStatus"));
    ASSERT_TRUE(ExchangeUntil([this] { return !Label("LabelDevClock")->text().isEmpty(); }));
    // Six registers from 1040: year, month, day, hour, minute, second. The weekday sits one
    // register earlier, at 103F, and is left out here.
    EXPECT_TRUE(Sent.contains("05,03,10,40,00,06"));
    EXPECT_EQ(Label("LabelDevClock")->text(), "2024-01-17 08:05:00");
    ASSERT_TRUE(ExchangeUntil([this] { return !Label("LabelDevRunTime")->text().isEmpty(); }));
    EXPECT_EQ(Label("LabelDevRunTime")->text(), "1234.56 Hours");

    TFrameQK_SystemStatus* page = Status();
    page->RadioButtonCustomTime->setChecked(true);
    page->DatePickerCustomTime->setDate(QDate(2024, 3, 5));
    page->TimePickerCustomTime->setTime(QTime(14, 7, 9));
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonCaliClock->click();
    EXPECT_EQ(Asked->Asked().value(0).Text, "Are you sure you want to set device clock?");
    // Queued commands carry unit 01, while the frames that go out carry the meter's own address
    // 05. The write has 6 registers in 0C = 12 bytes: 07E8 = 2024, 3, 5, 0E = 14, 7, 9. The read
    // behind it brings the new time back to the label.
    EXPECT_EQ(Form->CommandQueue,
        (QStringList { "01,10,10,40,00,06,0C,07,E8,00,03,00,05,00,0E,00,07,00,09", "01,03,10,40,00,06" }));
    Drain();
    EXPECT_EQ(Label("LabelDevClock")->text(), "2024-03-05 14:07:09");

    // Answered No, or stopped polling: nothing.
    Asked->Answer(PromptAnswer::No);
    page->ButtonRestartNetModule->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Connection.Running = false;
    Form->ForwardUpdatePageEnabling();
    EXPECT_FALSE(page->ButtonCaliClock->isEnabled());
    EXPECT_FALSE(page->ButtonResetDICounters->isEnabled());
}

TEST_F(QuorvaKStatusPages, WeekdayClockModulesTemperatureAndCommands)
{
    Open(2, "KT:2.50", "System Status");
    // Bit 0 of 0x81 marks module 11 as fitted; the clear bit 1 leaves module 12 out.
    Sim.SetHolding(5, 0x1036, 0x81);
    // A signed count of tenths: 0xFF38 is 0x10000 - 200, so -200 and -20.0 degrees. Taken as
    // unsigned it would show 6533.6.
    Sim.SetHolding(5, 0x1037, 0xFF38);
    ASSERT_TRUE(ExchangeUntil([this] { return !Label("LabelDevClock")->text().isEmpty(); }));
    EXPECT_EQ(Label("LabelDevClock")->text(), "2024-01-17 08:05:00, WED");
    ASSERT_TRUE(ExchangeUntil([this] { return !Label("LabelM11Status")->text().isEmpty(); }));
    EXPECT_FALSE(Shown("LabelDevTemp")) << "the KT has no temperature";
    EXPECT_EQ(Label("LabelDevTemp")->text(), "-20.0 " + DegreeCelsiusSign());
    EXPECT_EQ(Label("LabelM11Status")->text(), "Available");
    EXPECT_EQ(Colour("LabelM11Status"), QColor(0, 255, 0));
    EXPECT_EQ(Label("LabelM12Status")->text(), "Not Available");
    EXPECT_EQ(Colour("LabelM12Status"), QColor(255, 0, 0));
    ASSERT_TRUE(ExchangeUntil([this] { return !Label("LabelProfibusAddr")->text().isEmpty(); }));
    EXPECT_EQ(Label("LabelProfibusAddr")->text(), "3");

    TFrameQK_SystemStatus* page = Status();
    // The PC's time goes out in place of the next cyclic read (Saturday 2024-03-09 13:45:07).
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonCaliClock->click();
    // Seven registers from 103F in 0E = 14 bytes, weekday first: 6, 07E8 = 2024, 3, 9, 0D = 13, 2D
    // = 45, 7.
    EXPECT_EQ(Exchange(), "05,10,10,3F,00,07,0E,00,06,07,E8,00,03,00,09,00,0D,00,2D,00,07");
    // A custom Tuesday carries weekday 2.
    page->RadioButtonCustomTime->setChecked(true);
    page->DatePickerCustomTime->setDate(QDate(2024, 3, 5));
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonCaliClock->click();
    // Compared up to the day alone: the test sets no custom time, so hour, minute and second are
    // left open.
    EXPECT_TRUE(Form->CommandQueue.value(0).startsWith("01,10,10,3F,00,07,0E,00,02,07,E8,00,03,00,05"));
    EXPECT_EQ(Form->CommandQueue.value(1), "01,03,10,3F,00,07");
    Drain();

    page->ComboDIModule->setCurrentIndex(5);
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Yes).Answer(PromptAnswer::Yes);
    page->ButtonResetDICounters->click();
    page->ButtonClearRunTime->click();
    page->ButtonRestartNetModule->click();
    EXPECT_EQ(Asked->Asked().value(2).Text, "Are you sure you want to reset DI Counters of QEM-IOC2 module?");
    EXPECT_EQ(Asked->Asked().value(3).Text, "Are you sure you want to reset Device Run-Time?");
    EXPECT_EQ(Asked->Asked().value(4).Text, "Are you sure you want to restart QEM-Net module?");
    // The list index goes out plus one: 5 becomes 6 at register 101C. The other two commands write
    // a 1, to 1011 and 101A. No read is queued behind these writes, unlike the clock's.
    EXPECT_EQ(Form->CommandQueue,
        (QStringList { "01,10,10,1C,00,01,02,00,06", "01,10,10,11,00,01,02,00,01", "01,10,10,1A,00,01,02,00,01" }));
    Drain();
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelDevRunTime")->text() == "0.00 Hours"; }))
        << "the cyclic read shows the meter's reset run time";
}

TEST_F(QuorvaKStatusPages, SealFromFirmware301AndTemperatureOfTheQuorvaK)
{
    Open(0, "K:2.50", "System Status");
    EXPECT_TRUE(Shown("LabelDevTemp"));
    EXPECT_FALSE(Shown("LabelSealStatus"));
    Form->FirmwareVersion = "3.05";
    // Leaving the page and coming back sets it up again, which is when the changed version decides
    // what is shown.
    Select(Win()->TreeViewData, "Device Information");
    Select(Win()->TreeViewData, "System Status");
    EXPECT_FALSE(Shown("LabelDevTemp"));
    EXPECT_TRUE(Shown("LabelSealStatus"));
    Feed(0x101D, { 0, 0, 10 });
    EXPECT_EQ(Label("LabelSealStatus")->text(), "Sealed");
    EXPECT_EQ(Colour("LabelSealStatus"), QColor(255, 0, 0));
    Feed(0x101D, { 0, 0, 9 });
    EXPECT_EQ(Label("LabelSealStatus")->text(), "Open");
    EXPECT_EQ(Colour("LabelSealStatus"), QColor(0, 0, 255));
    Feed(0x103F, { 7, 2024, 1, 17, 8, 5, 0 });
    EXPECT_EQ(Label("LabelDevClock")->text(), "2024-01-17 08:05:00") << "no weekday outside 0-6";
    // Nine words end at 1036, so the temperature at 1037 is cut off. A block of the wrong length
    // is dropped, not used as far as it goes.
    Feed(0x102E, QVector<std::uint16_t>(9, 0));
    EXPECT_EQ(Label("LabelDevClock")->text(), "2024-01-17 08:05:00") << "a block one word short changes nothing";
}

TEST_F(QuorvaKStatusPages, DeviceInformation)
{
    Open(4, "KZ:1.01", "Device Information");
    // Eight characters describe a module: two of code, then three digits for each of two versions,
    // so B1102201 is B1, 1.02 and 2.01. The list changes the profile alone until LoadMeter puts it
    // into the simulator.
    Meter.ModuleSlots
        = QStringList { "A0100101", "", "B1102201", "", "", "", "P0100100", "E0100100", "T0100100", "R0100100" };
    LoadMeter();
    auto* page = qobject_cast<TFrameQK_MeterInfo*>(Win()->PageFrame);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ExchangeUntil([this] { return !Label("LabelDevName")->text().isEmpty(); }));
    EXPECT_EQ(Label("LabelDevName")->text(), "CR-6 (Feeder 7)") << "from A.01 the name comes from block F050";
    EXPECT_EQ(Label("LabelFirmVersion")->text(), "HW01");
    EXPECT_EQ(Label("LabelSoftVersion")->text(), "1.01");
    EXPECT_EQ(Label("LabelReleaseDate")->text(), "2024-01-17");
    EXPECT_EQ(Label("LabelSerialNo")->text(), "QK2024-000042");
    EXPECT_FALSE(Shown("LabelSysFreq")) << "no default frequency from 3.01";
    ASSERT_TRUE(ExchangeUntil([page] { return !page->ListViewModule->topLevelItem(0)->text(0).isEmpty(); }));
    const auto row = [page](int r) {
        QTreeWidgetItem* item = page->ListViewModule->topLevelItem(r);
        return QStringList { item->text(0), item->text(1), item->text(2) };
    };
    EXPECT_EQ(row(0), (QStringList { "A0 (QEM-IOA1)", "1.00", "1.01" }));
    EXPECT_EQ(row(1), (QStringList { "", "", "" })) << "an empty slot";
    EXPECT_EQ(row(2), (QStringList { "B1 (QEM-IOB1 (A))", "1.02", "2.01" }));
    EXPECT_EQ(row(6), (QStringList { "P0 (QEM-Profi)", "1.00", "1.00" }));
    EXPECT_EQ(row(8), (QStringList { "T0 (QEM-T)", "1.00", "1.00" }));
    EXPECT_EQ(row(9), (QStringList { "R0 (QEM-RT)", "1.00", "1.00" }));

    // Older firmware: eight slots, the name from the model code, no serial number below 1.40.
    for (int c = 0; c < 3; ++c)
        page->ListViewModule->topLevelItem(9)->setText(c, QString());
    Form->FirmwareVersion = "1.30";
    // 32 words are 64 characters, eight for each of eight slots. Row 9 was blanked above so that
    // text there would show ten slots still being filled.
    Feed(0xF009, QVector<std::uint16_t>(32, 0x4130));
    EXPECT_EQ(row(9), (QStringList { "", "", "" }));
    EXPECT_EQ(row(0).value(0), "A0 (QEM-IOA1)");
    Feed(0xF040, QVector<std::uint16_t>(16, 0x4142));
    EXPECT_EQ(Label("LabelSerialNo")->text(), "");
    Feed(0xF112, { 1, 0, 0 });
    EXPECT_EQ(Label("LabelSysFreq")->text(), "60 Hz");
}

TEST(QuorvaKModelNames, ByCodeAndVariant)
{
    EXPECT_EQ(QuorvaKModelName("CU-6"), "Quorva KZ");
    EXPECT_EQ(QuorvaKModelName("CR-5"), "Unknown");
    EXPECT_EQ(QuorvaKModelName("CB-0"), "Quorva KD");
    EXPECT_EQ(QuorvaKModelName("ZZ-1"), "Unknown");
    EXPECT_EQ(QuorvaKModuleRow(3, "C0100100").Caption, "C0 (QEM-IOC1 (V))");
    // An unlisted code keeps its two characters in the caption, so the user still sees what the
    // meter reported.
    EXPECT_EQ(QuorvaKModuleRow(7, "X0100100").Caption, "X0 (Unknown)");
}

} // namespace
