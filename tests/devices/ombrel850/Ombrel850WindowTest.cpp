/*
 * Drives the real device window on a simulated meter and checks what its trees, pages, labels and
 * request queue then hold. A test prepares the meter, creates and starts the window, selects a
 * tree node to build a page, and lets values arrive. They come through whole exchanges with the
 * simulator, or through Feed, which hands the form a reply of a chosen start and length. Writes
 * are checked as request texts in the form's queue. Answers to message boxes and dialogs are laid
 * ready before the click that opens them. For figures of a user, one must also be chosen in the
 * page's list, as that choice decides which registers fill the user's rows.
 */
#include "FormatSettings.h"
#include "Ombrel850WindowFixture.h"
#include "frmDeviceUI.h"
#include "frmOmb850_Base.h"
#include "frmOmb850_Demand.h"
#include "frmOmb850_Energy.h"
#include "frmOmb850_MeterInfo.h"
#include "frmOmb852_Harmonious.h"
#include "frmOmbrel850.h"
#include "frmOmbrel850Page.h"
#include "frmPassword.h"
#include "glbOmbrel850Writes.h"
#include "glbSettingsField.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

namespace {

// Whole hundred is shown without a decimal, other values with one: 1000 gives "100" and 594 gives
// "59.4".
QString FormatPercent(int tenths)
{
    return tenths == 1000 ? QStringLiteral("100") : QString::number(tenths / 10.0, 'f', 1);
}

// The register counts tenths of a kWh, so 24 becomes "2.4 kWh".
QString FormatActiveEnergyOf(std::int32_t tenths)
{
    return QStringLiteral("%1 kWh").arg(tenths / 10.0, 0, 'f', 1);
}

// Identify says whether the connection runs while the window starts. Without it the model index is
// expected to stay as created.
struct TTreeCase {
    const char* Name;
    int Model;
    const char* Letters;
    char Digit;
    const char* Firmware;
    bool Identify;
    QStringList Readings;
};

// The order counts, since the list is compared whole with the paths of the tree from top to
// bottom.
const QStringList AllReadings = { "Real-Time Metering", "DI and RO", "Energy", "Demand", "Harmonics", "SOE Log",
    "Alarm Log", "System Event Log", "Data Log", "Device Information" };

QStringList Without(const char* node)
{
    QStringList list = AllReadings;
    list.removeAll(QLatin1String(node));
    return list;
}

TEST_F(Ombrel850Window, TreesFollowModelAndVariant)
{
    const TTreeCase cases[] = {
        { "851", 0, "HC", '1', "2.20", true, Without("Harmonics") },
        { "852", 1, "HC", '2', "2.60", true, AllReadings },
        { "851 as 852", 0, "HC", '1', "2.07", true, Without("Harmonics") },
        { "861", 2, "HS", '1', "1.10", true, Without("SOE Log") },
        { "fourth model", 3, "HS", '1', "1.10", false, Without("SOE Log") },
    };
    const QStringList settings = { "Power Meter", "Power Meter > General", "Power Meter > User and CT",
        "Power Meter > DI, RO and Event", "Power Meter > Alarm", "Power Meter > Net Module",
        "Power Meter > Net Module 2", "Power Meter > Data Log 1", "Power Meter > Data Log 2",
        "Power Meter > Data Log 3", "Power Meter > TOU", "Power Meter > Ten Years Holiday", "Pulse Input" };
    for (const TTreeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Has to be set before Start, where a running connection lets the form read which meter it
        // has.
        Connection.Running = c.Identify;
        CreateWindowed(c.Model, c.Letters, QLatin1Char(c.Digit), c.Firmware);
        Start();
        EXPECT_EQ(Paths(Win()->TreeViewData), c.Readings);
        EXPECT_EQ(Paths(Win()->TreeViewSettings), settings);
        // The expected class follows the form's model index and not the one in the case, because
        // the index can change when the meter is identified.
        EXPECT_EQ(PageClass(), Form->ModelIndex == 0 ? "TFrameOmb850_Base" : "TFrameOmb852_Base");
        // The window of this case must be gone before the next one is created.
        Form.reset();
    }
    Connection.Running = true;
}

TEST_F(Ombrel850Window, NodesOpenTheirPages)
{
    CreateWindowed(3, "HS", QLatin1Char('1'), "1.10");
    // With the connection stopped before Start, the meter is not identified and the index stays 3.
    Connection.Running = false;
    Start();
    EXPECT_EQ(Form->ModelIndex, 3);
    Select(Win()->TreeViewData, "DI and RO");
    EXPECT_EQ(PageClass(), "TFrameOmb860_DIRO") << "model index 3 as 2";
    EXPECT_EQ(Win()->PageIndex, 1);
    Win()->PageControlIndex->setCurrentIndex(1);
    Select(Win()->TreeViewSettings, "Power Meter > DI, RO and Event");
    EXPECT_EQ(PageClass(), "TFrameOmb860_DIROandEventAlarmSettings");
    Select(Win()->TreeViewSettings, "Power Meter");
    // 12 is the index of the page selected just before, so selecting the root leaves the page as
    // it was.
    EXPECT_EQ(Win()->PageIndex, 12) << "the root shows no page";
    Select(Win()->TreeViewSettings, "Pulse Input");
    EXPECT_EQ(Win()->PageIndex, 21);
    EXPECT_EQ(PageClass(), "TFrameOmb860_PulseInputSettings");
    // A "General" node elsewhere is no page.
    auto* stray = new QTreeWidgetItem(Win()->TreeViewSettings->topLevelItem(1), { "General" });
    // The new node hangs under "Pulse Input" and has the caption of a real page. The index stays
    // 21, which shows that the caption alone does not choose a page.
    Win()->TreeViewSettings->setCurrentItem(stray);
    EXPECT_EQ(Win()->PageIndex, 21);
}

TEST_F(Ombrel850Window, OverLimitIsToldForCodeFourOfAWriteOnly)
{
    CreateWindowed(1);
    Start();
    // One answer is laid ready for the one message expected, that for function 10 hex with code 4.
    // Codes 2 and 3 of a write and code 4 of a read must stay silent.
    Asked->Answer(PromptAnswer::Ok);
    Form->DeliverException(0x10, 4);
    Form->ReplyFinished();
    for (int code : { 2, 3 }) {
        Form->DeliverException(0x10, code);
        Form->ReplyFinished();
    }
    Form->DeliverException(0x03, 4);
    Form->ReplyFinished();
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Text, "Parameters are over limit. Writing failed.");
    EXPECT_EQ(Asked->Asked()[0].Caption, "Confirm");
}

TEST(Ombrel850Radio, IndexOfTwoRadioButtons)
{
    QWidget parent;
    QRadioButton first(&parent);
    QRadioButton second(&parent);
    EXPECT_EQ(TFormOmbrel850::CheckedRadioIndex(&first, &second), -1);
    // A value past the pair is the meter's own: neither is checked (never the second for it).
    TFormOmbrel850::CheckRadioByIndex(1, &first, &second);
    // Both buttons have the same parent, so Qt treats them as exclusive and does not by itself
    // allow a state with neither checked. The value 3 below has to reach that state all the same.
    EXPECT_EQ(TFormOmbrel850::CheckedRadioIndex(&first, &second), 1);
    TFormOmbrel850::CheckRadioByIndex(3, &first, &second);
    EXPECT_EQ(TFormOmbrel850::CheckedRadioIndex(&first, &second), -1);
    TFormOmbrel850::CheckRadioByIndex(1, &first, &second);
    // A negative index leaves the buttons alone: the second one, checked just before, stays
    // checked. This differs from 3, which clears both.
    TFormOmbrel850::CheckRadioByIndex(-1, &first, &second);
    EXPECT_EQ(TFormOmbrel850::CheckedRadioIndex(&first, &second), 1);
    TFormOmbrel850::CheckRadioByIndex(0, &first, &second);
    EXPECT_EQ(TFormOmbrel850::CheckedRadioIndex(&first, &second), 0);
}

TEST_F(Ombrel850Window, UserComboFollowsTheConnection)
{
    CreateWindowed(1);
    Start();
    ASSERT_TRUE(Users());
    EXPECT_TRUE(Users()->isEnabled());
    Connection.Running = false;
    Form->ForwardUpdatePageEnabling();
    EXPECT_FALSE(Users()->isEnabled());
    Connection.Running = true;
    Form->ForwardUpdatePageEnabling();
    EXPECT_TRUE(Users()->isEnabled());
}

TEST_F(Ombrel850Window, IncomingValues)
{
    Meter.PowerDecimals = 4;
    CreateWindowed(1);
    // CreateWindowed starts from a fresh meter profile and drops what was set before it. The
    // setting is therefore made again and loaded into the simulator before Start.
    Meter.PowerDecimals = 4;
    LoadMeter();
    Start();
    SetFloat(0x2000, 0.0f);
    SetFloat(0x2002, 230.04f);
    SetFloat(0x201A, 1.5f);
    SetFloat(0x2022, 2.0f);
    SetFloat(0x2024, 1.5f);
    // The page cycles through five reads, so one round is needed for each of these registers to
    // arrive.
    MeteringRound();
    EXPECT_EQ(Text("LabelF"), "0.00 Hz");
    EXPECT_EQ(Text("LabelU1"), "230.0 V");
    EXPECT_EQ(Text("LabelPin_S"), "1.5000 kW");
    EXPECT_EQ(Text("LabelLoadTotal"), "L");
    EXPECT_EQ(Text("LabelPin_A"), "1.5000 kW");
    // The number of decimals is applied when a value is shown, so the unchanged 1.5 reads "1.500
    // kW" after the next round.
    Form->PowerDecimals = 3;
    // 7FC0 0000 is the float pattern of a quiet NaN, which gives an empty label instead of a
    // figure.
    Sim.SetHolding(5, 0x2000, { 0x7FC0, 0x0000 });
    MeteringRound();
    EXPECT_EQ(Text("LabelPin_S"), "1.500 kW");
    EXPECT_EQ(Text("LabelF"), "") << "not a number";

    // Replies of another count change nothing.
    SetFloat(0x2002, 100.0f);
    // The block has 66 registers. The simulator now holds 100 V, so the old 230.0 V shows that
    // replies one word shorter or longer were dropped.
    for (int count : { 65, 67 })
        Feed(0x2000, Sim.Words(5, SimBank::Holding, 0x2000, count));
    EXPECT_EQ(Text("LabelU1"), "230.0 V");
}

// The harmonics grid takes the text size applied after the page is built: at 12 pt rows of 22 px,
// orders 74 px wide, the row headings 148 and the THD to K Factor columns 111.
TEST_F(Ombrel850Window, HarmonicsGridFollowsTheTextSize)
{
    struct TCase {
        int Size;
        int Row, Order, Heading, Figure;
    };
    OpenPage(2, QStringLiteral("Harmonics"));
    // From 12 to 24 pt a row grows by one pixel a point and an order column by six, 74 to 146. The
    // heading column is twice an order column and the figure columns one and a half times: 146
    // gives 292 and 219.
    for (const TCase c :
        { TCase { 1, 18, 50, 100, 75 }, TCase { 3, 22, 74, 148, 111 }, TCase { 6, 34, 146, 292, 219 } }) {
        // The size is set before the page is built, as the column widths are worked out from it at
        // that point.
        TextSizeIndex = c.Size;
        // The page is built anew at the size, as the text-size menu does.
        Select(Win()->TreeViewData, QStringLiteral("Energy"));
        Select(Win()->TreeViewData, QStringLiteral("Harmonics"));
        auto* grid = Win()->PageFrame->findChild<QTableWidget*>(QStringLiteral("StringGridUI"));
        ASSERT_TRUE(grid);
        // At 24 pt a line of text is taller than the rule's 34 px.
        EXPECT_EQ(grid->rowHeight(1), std::max(c.Row, grid->fontMetrics().height() + 2)) << c.Size;
        // Column 20 stands for the order columns, 0 for the row headings and 3 for the figures
        // between them.
        EXPECT_EQ(grid->columnWidth(20), c.Order) << c.Size;
        EXPECT_EQ(grid->columnWidth(0), c.Heading) << c.Size;
        EXPECT_EQ(grid->columnWidth(3), c.Figure) << c.Size;
    }
    // Back to the size of the first case, so that the largest one does not stay in force.
    TextSizeIndex = 1;
}

TEST_F(Ombrel850Window, TheVariantShowsNoLineVoltages)
{
    CreateWindowed(0, "HC", QLatin1Char('1'), "2.45");
    Start();
    // Created with model index 0, yet the page is that of the 852: the letters, digit and firmware
    // read at the start decide.
    ASSERT_EQ(PageClass(), "TFrameOmb852_Base");
    SetFloat(0x200A, 400.0f);
    MeteringRound();
    // The line voltages are greyed but still filled from the meter, so the label's enabled state
    // and its text are checked apart.
    EXPECT_FALSE(Label("LabelU12")->isEnabled());
    EXPECT_FALSE(Label("LabelULavg")->isEnabled());
    EXPECT_TRUE(Label("LabelU1")->isEnabled());
    EXPECT_EQ(Text("LabelU12"), "400.0 V") << "still shown";
}

// Users: "Shop" on CH101, "Office" on the three-phase user 19 (CH301 with wiring 3LN), "Lab" on CH102.
TEST_F(Ombrel850Window, SingleChannelUser)
{
    Meter.Users[0] = { "Shop", true, 7 };
    CreateWindowed(1);
    // Set again, because CreateWindowed has replaced the meter profile, and then loaded before the
    // window reads the user list.
    Meter.Users[0] = { "Shop", true, 7 };
    LoadMeter();
    Start();
    ASSERT_EQ(Users()->count(), 3);
    // User codes up to 18 are single channels, so 7 is CH107. Higher codes are three-phase users,
    // the code less 18.
    EXPECT_EQ(Users()->itemText(0), "Shop (CH107)");
    EXPECT_FALSE(Label("LabelPu_A")->isEnabled()) << "no user chosen";
    // Nothing is shown without a user.
    SetFloat(0x2148 + 2, 7.0f);
    MeteringRound();
    EXPECT_EQ(Text("LabelPu_A"), "");

    // Choosing an entry sets the group and the number from its channel text: CH107 gives group 1
    // and number 7.
    ChooseUser(0);
    EXPECT_EQ(Form->SelectedUserIndex, 0);
    EXPECT_EQ(Form->SelectedUserGroup, 1);
    EXPECT_EQ(Form->SelectedUserNumber, 7);
    EXPECT_TRUE(Label("LabelPu_A")->isEnabled());
    EXPECT_TRUE(Label("WattAu")->isEnabled());
    EXPECT_FALSE(Label("LabelPu_B")->isEnabled());
    EXPECT_FALSE(Label("WattTotalu")->isEnabled());
    // The marker texts tell a label that was emptied from one that was not touched.
    Label("LabelPu_B")->setText("old");
    Label("LabelPu_S")->setText("old");
    MeteringRound();
    EXPECT_EQ(Text("LabelPu_A"), "7.000 kW") << "channel 7 is the first of 2148";
    EXPECT_EQ(Text("LabelPu_B"), "");
    EXPECT_EQ(Text("LabelPu_S"), "") << "emptied by 2100";
}

// The three rows of a three-phase user are fed by different channels on different models.
// TotalOffset is where the user's total lies in the block from 21D8.
struct UserFiveCase {
    int Model;
    int Channels[3];
    int TotalOffset;
};

TEST_F(Ombrel850Window, ThreePhaseUserFive)
{
    // On model 1 the phases of a user lie three channels apart, in groups of nine: users 4, 5 and
    // 6 share 10 to 18, and user 5 has 11, 14 and 17. On model 2 they are neighbours, 3u-2 to 3u,
    // so user 5 has 13, 14 and 15.
    for (const UserFiveCase& c : { UserFiveCase { 1, { 11, 14, 17 }, 40 }, UserFiveCase { 2, { 13, 14, 15 }, 40 } }) {
        SCOPED_TRACE(c.Model);
        Meter = TOmbrel850Profile::ForModel(c.Model, c.Model == 1 ? "2.60" : "1.10");
        Meter.Users[1] = { "Hall", true, 23 }; // user 5, CH305 with wiring 3LN
        // The form is built by hand here, as CreateWindowed would replace the profile just
        // prepared. The address 5 set below is the one under which the simulator's registers are
        // filled.
        Form = std::make_unique<TFormOmbrel850Form>(nullptr, c.Model, DeviceWindowClassOf<TFormOmbrel850>());
        Form->FormCreate();
        Form->DeviceAddress = 5;
        Form->SetConnection(&Connection);
        LoadMeter();
        Start();
        ChooseUser(1);
        EXPECT_EQ(Form->SelectedUserGroup, 3);
        EXPECT_EQ(Form->SelectedUserNumber, 5);
        for (int row = 0; row < 3; ++row) {
            const int ch = c.Channels[row];
            // Six channels of 12 registers fill a block of 48 hex, hence the starts 2100, 2148 and
            // 2190. The power is at offset 2: channel 14 is the second of 2190 and is written at
            // 2190 + 12 + 2. Its value is the channel's own number, so a mixed-up row shows at
            // once.
            const int block = ch <= 6 ? 0x2100 : ch <= 12 ? 0x2148 : 0x2190;
            const int first = ch <= 6 ? 1 : ch <= 12 ? 7 : 13;
            SetFloat(block + 12 * (ch - first) + 2, static_cast<float>(ch));
        }
        SetFloat(0x21D8 + c.TotalOffset, 99.0f);
        MeteringRound();
        EXPECT_EQ(Text("LabelPu_A"), QStringLiteral("%1.000 kW").arg(c.Channels[0]));
        EXPECT_EQ(Text("LabelPu_B"), QStringLiteral("%1.000 kW").arg(c.Channels[1]));
        EXPECT_EQ(Text("LabelPu_C"), QStringLiteral("%1.000 kW").arg(c.Channels[2]));
        EXPECT_EQ(Text("LabelPu_S"), "99.000 kW");
        EXPECT_TRUE(Label("LabelPu_C")->isEnabled());
        Form.reset();
    }
}

TEST_F(Ombrel850Window, UserListShrinkingBelowTheChoiceLeavesNone)
{
    CreateWindowed(1);
    Start();
    ChooseUser(2);
    EXPECT_EQ(Form->SelectedUserIndex, 2);
    // The meter drops its third user.
    Sim.SetHolding(5, 0x0842 + 8, 0);
    // The user list is read again with the page, and the combo box is rebuilt with two entries.
    Form->QueuePageReads();
    Drain();
    EXPECT_EQ(Users()->count(), 2);
    EXPECT_EQ(Users()->currentIndex(), -1);
    // The choice is dropped and not moved to a remaining user. The group goes back to 1, but
    // without an index the user's labels stay disabled.
    EXPECT_EQ(Form->SelectedUserIndex, -1);
    EXPECT_EQ(Form->SelectedUserGroup, 1);
    EXPECT_FALSE(Label("LabelPu_A")->isEnabled());
}

TEST_F(Ombrel850Window, AUserNameWithABracketKeepsItsOwnChannel)
{
    CreateWindowed(1);
    Start();
    // Items as a damaged list could give them.
    Users()->clear();
    // The first text has two channel brackets, and the last one is the entry's own. The second
    // text has none.
    Users()->addItems({ "A(CH305) (CH102)", "Odd" });
    ChooseUser(0);
    EXPECT_EQ(Form->SelectedUserGroup, 1);
    EXPECT_EQ(Form->SelectedUserNumber, 2);
    ChooseUser(1);
    EXPECT_EQ(Form->SelectedUserGroup, 0) << "an entry without its channel selects nothing";
    EXPECT_FALSE(Label("LabelPu_A")->isEnabled());
    // Group 0 takes no figures, so a total arriving at 21D8 leaves the label empty.
    SetFloat(0x21D8, 5.0f);
    MeteringRound();
    EXPECT_EQ(Text("LabelPu_S"), "");
}

// ---- Device Information ----

class Ombrel850InfoPage : public Ombrel850Window {
protected:
    void Open(int model, const QString& firmware)
    {
        static const char* const Letters[4] = { "HC", "HC", "HS", "HS" };
        CreateWindowed(model, Letters[model], model == 1 ? '2' : '1', firmware);
        Start();
        Select(Win()->TreeViewData, "Device Information");
        Drain();
        ASSERT_EQ(PageClass(), "TFrameOmb850_MeterInfo");
    }
    TFrameOmb850_MeterInfo* Page() const { return dynamic_cast<TFrameOmb850_MeterInfo*>(Win()->PageFrame); }
    // Visibility is asked relative to the page, so it does not depend on the window being on
    // screen. A name that finds no widget also counts as not shown.
    bool Shown(const char* name) const
    {
        QWidget* w = Win()->PageFrame->findChild<QWidget*>(QLatin1String(name));
        return w && w->isVisibleTo(Win()->PageFrame);
    }
};

TEST_F(Ombrel850InfoPage, RowsFollowModelAndFirmware)
{
    // The same page hides rows by model: the 861 has no battery run-time, while the 852 below
    // lacks the model and programming rows.
    Open(2, "1.10");
    EXPECT_FALSE(Shown("LableBatteryRunTime"));
    EXPECT_FALSE(Shown("ButtonResetBetteryRunTime"));
    EXPECT_TRUE(Shown("LabelModel"));
    EXPECT_TRUE(Shown("LabelAllowProgram"));
    EXPECT_TRUE(Shown("LabelSealStatus"));
    EXPECT_EQ(Text("LabelDevName"), "HS-1 (Ombrel 861)");
    EXPECT_EQ(Text("LabelSoftVersion"), "1.10");
    EXPECT_EQ(Text("ModifyDate"), "2024-01-17");
    EXPECT_EQ(Text("LabelNetModifyDate"), "") << "no net module record";
    EXPECT_EQ(Text("labelSerial"), "OM-000123");
    // The seal status appears from some firmware between 2.05 and 2.10 onwards, and "A.01", which
    // is no plain number, counts among those that have it.
    for (const char* fw : { "2.05", "2.10", "A.01" }) {
        SCOPED_TRACE(fw);
        Open(1, fw);
        EXPECT_TRUE(Shown("LableBatteryRunTime"));
        EXPECT_FALSE(Shown("LabelModel"));
        EXPECT_FALSE(Shown("LabelAllowProgram"));
        EXPECT_EQ(Shown("LabelSealStatus"), QString(fw) != "2.05");
    }
    // The page still open is that of the last firmware in the loop, which has the seal row.
    Feed(0x08B0, { 10 });
    EXPECT_EQ(Text("LabelSealStatus"), "Sealed");
    Feed(0x08B0, { 0 });
    EXPECT_EQ(Text("LabelSealStatus"), "Open");
    // A 0 in F125 greys the seal status, although the row stays in place.
    Feed(0xF125, { 0 });
    EXPECT_FALSE(Label("LabelSealStatus")->isEnabled());
}

TEST_F(Ombrel850InfoPage, RunTimesAndClock)
{
    Open(0, "2.20");
    // Run times are 32-bit counts of hundredths of an hour, high word first: 000186A0 is 100000
    // and shows as 1000 hours. Zeros at the end are left off, while 12345 keeps both decimals.
    Feed(0x1050, { 0x0001, 0x86A0, 0, 12345 });
    EXPECT_EQ(Text("LabelDevRunTime"), "1000 Hours");
    EXPECT_EQ(Text("LableBatteryRunTime"), "123.45 Hours");
    // Seven registers: year of the century, month, day, hour, minute, second and weekday, with 1
    // for Monday. A weekday that does not exist, such as 9, is left out and the rest still shown.
    Feed(0x1054, { 26, 3, 9, 14, 5, 0, 1 });
    EXPECT_EQ(Text("DeviceClock"), "2026-03-09 14:05:00, MON");
    Feed(0x1054, { 26, 3, 9, 14, 5, 0, 9 });
    EXPECT_EQ(Text("DeviceClock"), "2026-03-09 14:05:00");
    Feed(0x1054, { 26, 3, 9, 14, 5, 0 });
    EXPECT_EQ(Text("DeviceClock"), "2026-03-09 14:05:00") << "six registers are not the clock";
    // The page's own cyclic reads show the simulator's clock.
    Sim.SetHolding(5, 0x1054, { 24, 3, 9, 13, 45, 7, 6 });
    // Four exchanges are enough for the page's cyclic reads to reach the clock registers.
    for (int k = 0; k < 4; ++k)
        Exchange();
    EXPECT_EQ(Text("DeviceClock"), "2024-03-09 13:45:07, SAT");
}

TEST_F(Ombrel850InfoPage, SetClockAndResetRunTimes)
{
    Open(1, "2.60");
    TFrameOmb850_MeterInfo* page = Page();
    Asked->Answer(PromptAnswer::No);
    page->ButtonCaliClock->click();
    EXPECT_FALSE(Form->ClockSyncPending);
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonCaliClock->click();
    // Setting the PC's time is held as a flag and not as a queued request; the request shows up
    // with the next exchange.
    EXPECT_TRUE(Form->ClockSyncPending) << "the PC's clock";
    // The words are 24, 3, 9, 13, 45, 7 and weekday 6: Saturday, 9 March 2024, 13:45:07. On the
    // wire the address is the device's 05, while texts in the queue carry 01.
    EXPECT_TRUE(Exchange().startsWith("05,10,10,54,00,07,0E,00,18,00,03,00,09,00,0D,00,2D,00,07,00,06"));

    page->RadioButtonCustomTime->setChecked(true);
    page->DatePickerCustomTime->setDate(QDate(2026, 3, 9));
    page->TimePickerCustomTime->setTime(QTime(14, 5, 30));
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonCaliClock->click();
    // A custom time goes through the queue at once. The weekday is worked out from the date: 9
    // March 2026 is a Monday and ends the request with 1.
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,10,54,00,07,0E,00,1A,00,03,00,09,00,0E,00,05,00,1E,00,01" });
    Form->CommandQueue.clear();
    // The meter counts the years of this century: the picker offers no other, and a date of another
    // is refused by the field rather than set in the wrong century.
    page->DatePickerCustomTime->setDate(QDate(2150, 3, 9));
    EXPECT_EQ(page->DatePickerCustomTime->date().year(), 2099);
    // The writing function checks the century by itself, so a date that does not come through the
    // picker is refused as well.
    EXPECT_THROW(Ombrel850CustomClockWrite(QDate(2150, 3, 9), QTime(0, 0)), ESettingsFieldError);
    EXPECT_THROW(Ombrel850CustomClockWrite(QDate(1999, 3, 9), QTime(0, 0)), ESettingsFieldError);

    // Each click opens a confirmation that uses up one answer, so two are laid ready. Both clicks
    // write register 0837, the device run time with 20 hex and the battery run time with 40 hex.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Yes);
    page->ButtonClearRunTime->click();
    page->ButtonResetBetteryRunTime->click();
    EXPECT_EQ(Form->CommandQueue, QStringList({ "01,10,08,37,00,01,02,00,20", "01,10,08,37,00,01,02,00,40" }));
    ASSERT_GE(Asked->Asked().size(), 2);
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to reset battery run-time?");

    Connection.Running = false;
    Form->ForwardUpdatePageEnabling();
    EXPECT_FALSE(page->ButtonCaliClock->isEnabled());
    EXPECT_FALSE(page->ButtonClearRunTime->isEnabled());
}

// ---- Demand ----

class Ombrel850DemandPage : public Ombrel850Window {
protected:
    // The user code is put into the meter before it is loaded. The user is then chosen by hand,
    // because the page opens with none chosen.
    void Open(int model, int userCode = 0)
    {
        OpenPage(model, "Demand", false, FirstUser(userCode));
        if (userCode)
            ChooseUser(0);
    }
    // A demand record: present, predicted and maximum demand and a time stamp.
    static QList<std::uint16_t> Record(float now, float predicted, float max, std::uint16_t w6 = 0x1803,
        std::uint16_t w7 = 0x0F0C, std::uint16_t w8 = 0x1E2D)
    {
        // A record is nine words: three floats with the high word first, then the packed time. The
        // defaults give year 24 and month 3, day 15 and hour 12, minute 30 and second 45.
        QList<std::uint16_t> r;
        for (float f : { now, predicted, max }) {
            const auto bits = std::bit_cast<std::uint32_t>(f);
            r += static_cast<std::uint16_t>(bits >> 16);
            r += static_cast<std::uint16_t>(bits & 0xFFFF);
        }
        r += { w6, w7, w8 };
        return r;
    }
    static QList<std::uint16_t> Records(int count, float base, int extra = 0)
    {
        // Record k holds base + k as present, half more as predicted and one more as maximum
        // demand, so a label's figure tells which record and part it came from. The extra words
        // are zeros that bring a block to the length the page expects.
        QList<std::uint16_t> w;
        for (int k = 0; k < count; ++k)
            w += Record(base + k, base + k + 0.5f, base + k + 1);
        w += QList<std::uint16_t>(extra, 0);
        return w;
    }
};

TEST_F(Ombrel850DemandPage, IncomingRecords)
{
    Open(1);
    ASSERT_EQ(PageClass(), "TFrameOmb852_Demand");
    QList<std::uint16_t> w = Records(7, 1.0f);
    // 4120 0000 is the float 10. Words 27 and 28 begin record 3, as 3 times 9 is 27, and 3FC0 0000
    // is 1.5.
    w[0] = 0x4120;
    w[1] = 0;
    w[27] = 0x3FC0; // I A
    w[28] = 0;
    w[29] = 0x7FC0; // I A predicted: not a number
    w[30] = 0;
    Feed(0x2D00, w);
    EXPECT_EQ(Text("Pin_S_Dema"), "10.000 kW");
    EXPECT_EQ(Text("Pin_S_DemaMax"), "2.000 kW");
    EXPECT_EQ(Text("Pin_S_DemaMaxTime"), "2024-03-15 12:30:45");
    EXPECT_EQ(Text("Iin_A_Dema"), "1.500 A");
    EXPECT_EQ(Text("Iin_A_DemaFore"), "");
    EXPECT_EQ(Text("Sin_A_Dema"), "7.000 kVA");
    QList<std::uint16_t> b = Records(8, 20.0f);
    // Three zero words are a maximum without a time and show as the first day of year 1.
    b[6] = b[7] = b[8] = 0;
    Feed(0x2D3F, b);
    EXPECT_EQ(Text("Iin_B_DemaMaxTime"), "0001-01-01 00:00:00");
    EXPECT_EQ(Text("Sin_C_Dema"), "27.000 kVA");

    Open(0);
    ASSERT_EQ(PageClass(), "TFrameOmb850_Demand");
    // Model index 0 reads the same blocks in another order: phase A's power is record 4, phase B's
    // record 8 and phase C's record 12. The second block starts with record 7, so record 8 is its
    // second, 20 + 1.
    Feed(0x2D00, Records(7, 1.0f));
    Feed(0x2D3F, Records(8, 20.0f));
    EXPECT_EQ(Text("Pin_S_Dema"), "1.000 kW");
    EXPECT_EQ(Text("Pin_A_Dema"), "5.000 kW") << "record 4";
    EXPECT_EQ(Text("Pin_B_Dema"), "21.000 kW");
    EXPECT_EQ(Text("Pin_C_Dema"), "25.000 kW");
    EXPECT_TRUE(Label("Pu_S_DemaMaxtime"));
}

TEST_F(Ombrel850DemandPage, SingleChannelUser)
{
    Open(1, 7); // CH107
    EXPECT_EQ(Form->SelectedUserNumber, 7);
    Label("Pu_B_Dema")->setText("old");
    Label("Su_S_DemaMax")->setText("old");
    // From 2D87 on, each block of 72 registers holds two channels with four records apiece, so
    // 2E5F belongs to channels 7 and 8. Current is record 0, power record 1 and apparent power
    // record 3 of a channel.
    Feed(0x2E5F, Records(8, 70.0f, 0));
    EXPECT_EQ(Text("Iu_A_Dema"), "70.000 A");
    EXPECT_EQ(Text("Pu_A_Dema"), "71.000 kW");
    EXPECT_EQ(Text("Su_A_DemaFore"), "73.500 kVA");
    // This block has 74 registers, two more than its eight records need. It holds nothing for
    // channel 7, but empties the rows that a single channel does not have.
    Feed(0x2D87, Records(8, 1.0f, 2));
    EXPECT_EQ(Text("Pu_A_Dema"), "71.000 kW") << "channels 1-2 do not hold channel 7";
    EXPECT_EQ(Text("Pu_B_Dema"), "");
    EXPECT_EQ(Text("Su_S_DemaMax"), "");
    Feed(0x2D87, Records(8, 1.0f));
    EXPECT_FALSE(Label("Pu_B_Dema")->isEnabled());
    EXPECT_FALSE(Label("LabelPu_S")->isEnabled());
}

TEST_F(Ombrel850DemandPage, ThreePhaseUserTwo)
{
    // CH202: user 2 on wiring "2LN".
    for (int model : { 2, 1 }) {
        SCOPED_TRACE(model);
        Open(model, 20);
        EXPECT_EQ(Form->SelectedUserGroup, 2);
        EXPECT_EQ(Form->SelectedUserNumber, 2);
        // Nine blocks, 72 registers apart, hold channels 1 to 18. Their lengths alternate between
        // 74 and 72, so the extra two words go to the blocks with an even position. Block i starts
        // with channel 2i + 1 and has that number times ten as its base.
        for (std::uint16_t start = 0x2D87; start <= 0x2FC7; start += 72)
            Feed(start, Records(8, 10.0f * (1 + 2 * ((start - 0x2D87) / 72)), (start - 0x2D87) / 72 % 2 == 0 ? 2 : 0));
        Feed(0x300F, Records(6, 500.0f));
        // Channel n's active power record reads 10 n + 1 (n's first record is 10 n).
        const int channels[2][3] = { { 4, 5, 6 }, { 2, 5, 8 } };
        const int* ch = channels[model == 2 ? 0 : 1];
        // Channel 5 opens its block and reads 10 * 5 + 1 = 51. Channel 4 is second in the block of
        // channel 3, four records further on: 30 + 4 + 1 = 35.
        const auto power = [](int channel) {
            const int first = channel % 2 == 1 ? channel : channel - 1;
            return QStringLiteral("%1.000 kW").arg(10 * first + (channel - first) * 4 + 1);
        };
        EXPECT_EQ(Text("Pu_A_Dema"), power(ch[0]));
        EXPECT_EQ(Text("Pu_B_Dema"), power(ch[1]));
        EXPECT_EQ(Text("Pu_C_Dema"), power(ch[2]));
        EXPECT_FALSE(Label("Pu_C_Dema")->isEnabled()) << "group 2 has no row C";
        // Each user has three records of nine registers, and user 2 begins with record 3, which
        // reads 500 + 3.
        EXPECT_EQ(Text("Pu_S_Dema"), "503.000 kW") << "user 2 from registers 27-53";
        Form.reset();
    }
}

TEST_F(Ombrel850DemandPage, WrongCountsAndClearDemand)
{
    Open(1, 1);
    // Without the two extra words the length is wrong for 2D87, so the first feed must leave the
    // label empty.
    Feed(0x2D87, Records(8, 1.0f));
    EXPECT_EQ(Text("Pu_A_Dema"), "") << "72 registers at 2D87";
    Feed(0x2D87, Records(8, 1.0f, 2));
    EXPECT_EQ(Text("Pu_A_Dema"), "2.000 kW");

    auto* page = dynamic_cast<TFrameOmbrel850Demand*>(Win()->PageFrame);
    ASSERT_TRUE(page);
    Asked->Answer(PromptAnswer::No);
    page->ButtonClearDema->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonClearDema->click();
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,08,37,00,01,02,00,02" });
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to reset demand?");
    // Sends the write to the simulator, which must accept it without an error.
    Drain();
    EXPECT_EQ(Form->ErrorCount, 0);
}

// ---- Energy ----

class Ombrel850EnergyPage : public Ombrel850Window {
protected:
    void Open(int model, int userCode = 0, bool network = false)
    {
        // The kind of connection is set before the page opens. The later writes depend on it, as
        // over a network they ask for the password.
        Connection.Network = network;
        // The wiring is left as it is, so code 23 is CH305 here and not a two-phase user.
        OpenPage(model, "Energy", false, FirstUser(userCode, false));
        ASSERT_EQ(PageClass(), "TFrameOmb850_Energy");
        if (userCode)
            ChooseUser(0);
    }
    TFrameOmb850_Energy* Page() const { return dynamic_cast<TFrameOmb850_Energy*>(Win()->PageFrame); }
    // Signed tenths, two registers each, value k = base + k.
    static QList<std::uint16_t> Longs(int count, std::int32_t base, int extra = 0)
    {
        QList<std::uint16_t> w;
        for (int k = 0; k < count; ++k) {
            // The cast to unsigned keeps the two's complement pattern, so a negative base splits
            // into its two words correctly.
            const auto v = static_cast<std::uint32_t>(base + k);
            w += static_cast<std::uint16_t>(v >> 16);
            w += static_cast<std::uint16_t>(v & 0xFFFF);
        }
        w += QList<std::uint16_t>(extra, 0);
        return w;
    }
    // Answers the preset dialog with `typed` (empty: Cancel).
    void Type(const QString& typed, QString* prefilled = nullptr)
    {
        // The handler runs when the dialog opens, so Type has to come before the click. The
        // address in prefilled must still be valid then.
        Asked->OnDialog([typed, prefilled](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit"));
            if (prefilled)
                *prefilled = edit->text();
            if (typed.isEmpty()) {
                dialog.reject();
                return;
            }
            edit->setText(typed);
            dialog.accept();
        });
    }
    bool Shown(const char* name) const
    {
        QWidget* w = Win()->PageFrame->findChild<QWidget*>(QLatin1String(name));
        return w && w->isVisibleTo(Win()->PageFrame);
    }
};

TEST_F(Ombrel850EnergyPage, IncomingValuesAndModelZero)
{
    Open(1);
    // The 28 values are 56 registers. Incoming phases A, B and C are values 0 to 2 and the sum is
    // value 3, hence 1.3 kWh.
    Feed(0x2500, Longs(28, 10));
    EXPECT_EQ(Text("RTEpin_A"), "1.0 kWh");
    EXPECT_EQ(Text("RTEpin_S"), "1.3 kWh");
    EXPECT_EQ(Text("RTEpu_A"), "") << "no user chosen";
    EXPECT_FALSE(Label("RTEpu_A")->isEnabled());
    Feed(0x2B00, Longs(29, 20));
    EXPECT_EQ(Text("RTEqin_B"), "2.1 kvarh");
    Feed(0x2B38, Longs(28, 30));
    EXPECT_EQ(Text("RTEsin_C"), "3.2 kVAh");
    QList<std::uint16_t> tou = Longs(20, 100);
    // 80000000 hex is the lowest signed 32-bit value, -2147483648 tenths; the figure must not turn
    // positive.
    tou[0] = 0x8000;
    tou[1] = 0;
    Feed(0x2600, tou);
    EXPECT_EQ(Text("CMEpin_S_Total"), "-214748364.8 kWh");
    // Five values a row, the total and then four tariffs, with the sum first and phase A second.
    // T1 of phase A is value 5 + 1, so 106 tenths; T4 of phase C is value 15 + 4.
    EXPECT_EQ(Text("CMEpin_A_T1"), "10.6 kWh");
    EXPECT_EQ(Text("CMEpin_C_T4"), "11.9 kWh");
    Feed(0x2900, Longs(20, 200));
    EXPECT_EQ(Text("PMEpin_B_T2"), "21.2 kWh");
    Feed(0x2500, Longs(27, 10));
    EXPECT_EQ(Text("RTEpin_A"), "1.0 kWh");

    Open(0);
    // Model index 0 has active energy but neither reactive nor apparent, so those rows are hidden.
    EXPECT_FALSE(Shown("RTEqin_A"));
    EXPECT_FALSE(Shown("LabelRTEs_S"));
    EXPECT_FALSE(Shown("RTEsu_S"));
    EXPECT_TRUE(Shown("RTEpin_A"));
}

TEST_F(Ombrel850EnergyPage, SingleChannelUserInTheTouGroups)
{
    Open(1, 7); // CH107
    // A channel has five values, so 30 values cover six channels, and channels 7 to 12 start at
    // 2664.
    Feed(0x2664, Longs(30, 1000));
    EXPECT_EQ(Text("CMEpu_A_Total"), "100.0 kWh") << "channel 7 is the first of 2664";
    EXPECT_EQ(Text("CMEpu_A_T4"), "100.4 kWh");
    Label("CMEpu_B_T1")->setText("old");
    Label("CMEpu_S_Total")->setText("old");
    // The block of channels 1 to 6 is 62 registers long. It leaves channel 7's figures alone but
    // empties the rows and the total that a single channel does not use.
    Feed(0x2628, Longs(30, 0, 2));
    EXPECT_EQ(Text("CMEpu_B_T1"), "");
    EXPECT_EQ(Text("CMEpu_S_Total"), "");
    EXPECT_EQ(Text("CMEpu_A_Total"), "100.0 kWh");
    Feed(0x26DC, Longs(30, 5000));
    EXPECT_EQ(Text("CMEpu_S_Total"), "") << "no total for a channel";
    Feed(0x2500, Longs(28, 10));
    EXPECT_EQ(Text("RTEpu_A"), "2.0 kWh") << "channel 7 at 2508 + 12";
    EXPECT_FALSE(Label("RTEpu_B")->isEnabled());
}

TEST_F(Ombrel850EnergyPage, ThreePhaseUserFive)
{
    for (auto [model, a, b, c] : { std::tuple { 1, 11, 14, 17 }, std::tuple { 2, 13, 14, 15 } }) {
        SCOPED_TRACE(model);
        Open(model, 23); // user 5, CH305
        Feed(0x2500, Longs(28, 10));
        // Channel n is value 4 + (n - 1), user u value 22 + (u - 1).
        EXPECT_EQ(Text("RTEpu_A"), FormatActiveEnergyOf(10 + 3 + a));
        // The base is 10 and the channels start at value 4, so channel 14 reads 10 + 4 + 13 = 27
        // tenths. The sum of user 5 is value 26, which gives 36 tenths.
        EXPECT_EQ(Text("RTEpu_B"), FormatActiveEnergyOf(10 + 3 + b));
        EXPECT_EQ(Text("RTEpu_C"), FormatActiveEnergyOf(10 + 3 + c));
        EXPECT_EQ(Text("RTEpu_S"), FormatActiveEnergyOf(10 + 22 + 4));
        Form.reset();
    }
}

TEST_F(Ombrel850EnergyPage, PresetsAndClearEnergy)
{
    Open(1, 3); // CH103
    TFrameOmb850_Energy* page = Page();
    QString prefilled;
    Feed(0x2500, Longs(28, 1234));
    Type("123.4", &prefilled);
    page->PresetClick("RTEpin_B");
    // The dialog opens with the value last shown: phase B is the second value, 1235 tenths.
    EXPECT_EQ(prefilled, "123.5 kWh");
    Type("-5 kWh");
    page->PresetClick("CMEpin_S_T1");
    Type("1");
    page->PresetClick("RTEpu_A");
    Type("2");
    page->PresetClick("CMEpu_A_T2");
    Type("");
    page->PresetClick("RTEqin_A");
    // The typed figure is sent in tenths as a signed pair: 123.4 is 04D2 and -5 is FFFFFFCE, with
    // or without the unit. Channel 3 is found from its own start: 2508 plus two channels of two
    // registers is 250C, and for the tariffs 2628 + 2 * 10 + 2 * 2 is 2640. The cancelled dialog
    // adds nothing.
    EXPECT_EQ(Form->CommandQueue,
        QStringList({ "01,10,25,02,00,02,04,00,00,04,D2", "01,10,26,02,00,02,04,FF,FF,FF,CE",
            "01,10,25,0C,00,02,04,00,00,00,0A", "01,10,26,40,00,02,04,00,00,00,14" }));
    Form->CommandQueue.clear();

    // Beyond the register pair, or no number: told, nothing queued.
    Type("300000000");
    Asked->Answer(PromptAnswer::Ok);
    page->PresetClick("RTEpin_A");
    Type("kWh");
    Asked->Answer(PromptAnswer::Ok);
    page->PresetClick("RTEpin_A");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Asked->Asked().last().Caption, "Error");

    Asked->Answer(PromptAnswer::No);
    page->ButtonClearEnergy->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonClearEnergy->click();
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,08,37,00,01,02,00,01" });
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to reset energy?");
}

// What a user reads is what a click changes: the value under each TOU heading is that heading's own,
// and a click on it presets that heading's register (current month, incoming phase A row).
TEST_F(Ombrel850EnergyPage, EachTouValueStandsUnderItsHeadingAndPresetsItsRegister)
{
    Open(1);
    auto* group = Win()->PageFrame->findChild<QGroupBox*>(QStringLiteral("GroupBox1"));
    ASSERT_TRUE(group);
    auto* grid = qobject_cast<QGridLayout*>(group->layout());
    const QStringList headings = { "Total", "Sharp", "Peak", "Valley", "Normal" };
    const QStringList names = { "Total", "T1", "T2", "T3", "T4" };
    QStringList expected;
    for (int column = 1; column <= 5; ++column) {
        auto* heading = qobject_cast<QLabel*>(grid->itemAtPosition(0, column)->widget());
        auto* value = qobject_cast<QLabel*>(grid->itemAtPosition(1, column)->widget());
        ASSERT_TRUE(heading && value);
        // The heading on screen gives the position k that the value has in the meter, whatever
        // order the columns are drawn in.
        const int k = static_cast<int>(headings.indexOf(heading->text()));
        ASSERT_GE(k, 0) << heading->text().toStdString();
        EXPECT_EQ(value->objectName(), "CMEpin_A_" + names[k]) << heading->text().toStdString();
        Type("1");
        QTest::mouseClick(value, Qt::LeftButton);
        // Phase A is the second row of five values, so its values begin at 2600 + 2 * 5. "Peak", k
        // = 2, presets register 260E.
        const int reg = 0x2600 + 2 * (5 * 1 + k);
        expected += QStringLiteral("01,10,%1,%2,00,02,04,00,00,00,0A")
                        .arg(reg >> 8, 2, 16, QLatin1Char('0'))
                        .arg(reg & 0xFF, 2, 16, QLatin1Char('0'))
                        .toUpper();
    }
    EXPECT_EQ(Form->CommandQueue, expected);
}

TEST_F(Ombrel850EnergyPage, OverTheNetworkEveryPresetAsksForThePassword)
{
    Open(1, 0, true);
    TFrameOmb850_Energy* page = Page();
    // Lays one answer ready for the password dialog. A wrong password opens a message as well,
    // which needs its own answer.
    const auto password = [this](const QString& typed) {
        Asked->OnDialog([typed](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("EditPasswordInput"))->setText(typed);
            dialog.accept();
        });
    };
    password("1234");
    Asked->Answer(PromptAnswer::Ok); // wrong password
    page->PresetClick("RTEpin_A");
    password("1234");
    Asked->Answer(PromptAnswer::Ok);
    page->ButtonClearEnergy->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    // Two dialogs follow each other here, first the password and then the preset value, and the
    // handlers are used in the order in which they were given.
    password("0000");
    Type("1");
    page->PresetClick("RTEpin_A");
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,25,00,00,02,04,00,00,00,0A" });

    Connection.Running = false;
    Form->ForwardUpdatePageEnabling();
    EXPECT_FALSE(Label("RTEpin_A")->isEnabled());
    EXPECT_FALSE(Label("CMEpu_A_T1")->isEnabled());
    EXPECT_FALSE(page->ButtonClearEnergy->isEnabled());
    Connection.Running = true;
    Form->ForwardUpdatePageEnabling();
    EXPECT_TRUE(Label("RTEpin_A")->isEnabled());
    EXPECT_FALSE(Label("CMEpu_A_T1")->isEnabled()) << "no user chosen";
}

// ---- Harmonics ----

class Ombrel850HarmonicsPage : public Ombrel850Window {
protected:
    void Open(int model, int userCode = 0)
    {
        OpenPage(model, "Harmonics", false, FirstUser(userCode));
        ASSERT_EQ(PageClass(), "TFrameOmb852_Harmonious");
        if (userCode)
            ChooseUser(0);
    }
    TFrameOmb852_Harmonious* Page() const { return dynamic_cast<TFrameOmb852_Harmonious*>(Win()->PageFrame); }
    QString Cell(int column, int row) const { return Page()->Cell(column, row); }
    // Channel harmonic block b (0-5): channel k's THD is 100 (k + 1) + 1, its orders 2-31 the order.
    static QList<std::uint16_t> Block(int b)
    {
        // Channel 17 is k = 1 of block 5, so its THD is 100 * (15 + 1 + 1) + 1 = 1701, shown as
        // 17.01 %. Each channel takes 31 words, the THD and orders 2 to 31.
        QList<std::uint16_t> w;
        for (int k = 0; k < 3; ++k) {
            w += static_cast<std::uint16_t>(100 * (3 * b + k + 1) + 1);
            for (int order = 2; order <= 31; ++order)
                w += static_cast<std::uint16_t>(order);
        }
        // Three channels need 93 words, and some blocks have more. The rest is filled with 500
        // plus the word's index, so word 94 reads 594.
        static const int Counts[6] = { 93, 94, 93, 94, 93, 99 };
        while (w.size() < Counts[b])
            w += static_cast<std::uint16_t>(500 + w.size());
        return w;
    }
    static constexpr std::uint16_t Starts[6] = { 0x3300, 0x335D, 0x33BA, 0x3417, 0x3474, 0x34D1 };
    void FeedAll()
    {
        // Three words a channel: n and 100 + n in hundredths of a percent, then 25 in tenths.
        // Channel 17 thus shows 0.17 %, 1.17 % and 2.5.
        QList<std::uint16_t> factors;
        for (int n = 1; n <= 18; ++n)
            factors += { static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(100 + n),
                static_cast<std::uint16_t>(25) };
        Feed(0x32A0, factors);
        for (int b = 0; b < 6; ++b)
            Feed(Starts[b], Block(b));
    }
};

TEST_F(Ombrel850HarmonicsPage, IncomingFigures)
{
    Open(1);
    QList<std::uint16_t> w(108, 0);
    // The scales differ within the block: words 0 and 95 are tenths of a percent, the THD figures
    // and orders hundredths, and word 98 thousandths. So 1000 and 10000 both show as 100 %.
    w[0] = 1000;
    w[1] = 10000;
    w[2] = 9999;
    w[4] = 123;
    w[5] = 250; // order 2 of V A
    w[95] = 15;
    w[98] = 1414;
    Feed(0x3200, w);
    EXPECT_EQ(Text("LabelU_unbl"), "100 %");
    EXPECT_EQ(Text("LabelTHD_Vavg"), "1.23 %");
    EXPECT_EQ(Text("LabelI_unbl"), "1.5 %");
    EXPECT_EQ(Cell(1, 1), "100 %");
    EXPECT_EQ(Cell(1, 2), "99.99 %");
    EXPECT_EQ(Cell(7, 1), "2.50 %");
    EXPECT_EQ(Cell(8, 1), "") << "no harmonic";
    EXPECT_EQ(Cell(5, 1), "1.414");
    EXPECT_EQ(Cell(6, 1), "  --");
    // The column of an order is the order plus 5, since six columns of other figures stand before
    // it. Order 31 is thus in column 36.
    EXPECT_EQ(Cell(7, 0), "2nd");
    EXPECT_EQ(Cell(27, 0), "22nd");
    EXPECT_EQ(Cell(36, 0), "31st");
    // One word short of 108, so the grid keeps its figures.
    Feed(0x3200, QList<std::uint16_t>(107, 7));
    EXPECT_EQ(Cell(1, 1), "100 %");

    // No user: the current rows show "  --" and only 0x3200 changes the grid.
    FeedAll();
    for (int c = 1; c <= 36; ++c)
        ASSERT_EQ(Cell(c, 4), "  --") << c;
    EXPECT_FALSE(Label("LabelIu_unbl")->isEnabled());
}

TEST_F(Ombrel850HarmonicsPage, SingleChannelSeventeen)
{
    Open(2, 17);
    // The marker stays to the end: a single channel has no unbalance, so this label is neither
    // filled nor emptied.
    Label("LabelIu_unbl")->setText("old");
    FeedAll();
    EXPECT_EQ(Cell(2, 4), "0.17 %");
    EXPECT_EQ(Cell(3, 4), "1.17 %");
    EXPECT_EQ(Cell(6, 4), "2.5");
    EXPECT_EQ(Cell(1, 4), "17.01 %") << "0x34D1 offsets 31 to 61";
    EXPECT_EQ(Cell(7, 4), "0.02 %");
    // The fourth column has no figure in the channel blocks and keeps its dashes, as does the row
    // of phase B.
    EXPECT_EQ(Cell(4, 4), "  --");
    EXPECT_EQ(Cell(1, 5), "  --");
    EXPECT_EQ(Text("LabelIu_unbl"), "old");
    EXPECT_FALSE(Label("LabelIu_unbl")->isEnabled());
}

TEST_F(Ombrel850HarmonicsPage, GroupTwoUsers)
{
    // CH202, user 2: channels 4, 5, 6 on model index 2; 2, 5, 8 on model index 1.
    Open(2, 20);
    EXPECT_EQ(Cell(1, 6), "  --");
    FeedAll();
    EXPECT_EQ(Cell(1, 4), "4.01 %");
    EXPECT_EQ(Cell(1, 5), "5.01 %");
    EXPECT_EQ(Cell(1, 6), "6.01 %") << "the harmonic block fills row C";
    // In group 2 the factor block fills two rows, while the harmonic block on this model fills
    // three.
    EXPECT_EQ(Cell(2, 6), "  --") << "the factors do not";
    EXPECT_EQ(Cell(2, 5), "0.05 %");
    // Word 94 of the last block is user 2's unbalance: 594 tenths, or 59.4 %.
    EXPECT_EQ(Text("LabelIu_unbl"), QStringLiteral("%1 %").arg(FormatPercent(500 + 94)));
    EXPECT_TRUE(Label("LabelIu_unbl")->isEnabled());
    Form.reset();

    Open(1, 20);
    // The blocks are the same as before, yet here channels 2, 5 and 8 come from three different
    // ones, and row C is not filled for a user of group 2.
    FeedAll();
    EXPECT_EQ(Cell(1, 4), "2.01 %");
    EXPECT_EQ(Cell(1, 5), "5.01 %");
    EXPECT_EQ(Cell(1, 6), "  --") << "row C stays empty of values";
    EXPECT_EQ(Cell(7, 6), "  --");
}

} // namespace
