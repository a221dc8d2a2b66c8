// The Alarm settings page, the max/min, SOE and alarm-log pages and the event log page, driven as
// a user does against the simulated meter.

#include "QuorvaKWindowFixture.h"

#include "frmQKF_EventLog.h"
#include "frmQK_AlarmSettings.h"
#include "frmQK_Logs.h"
#include "glbMain.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The lists show Red for an alarm that is out or an input that is ON, Green for the opposite
// state, and Blue for ordinary cells.
const QColor Red(255, 0, 0);
const QColor Green(0, 255, 0);
const QColor Blue(0, 0, 255);

class QuorvaKLogPages : public QuorvaKWindowFixture {
protected:
    template <class Page> Page* OpenReading(int model, const char* profile, const char* node)
    {
        CreateWindowed(model, QString::fromLatin1(profile));
        Start();
        // No exchange follows here, so a test can still change the simulated registers before
        // Cycle brings them to the page.
        Select(Win()->TreeViewData, QString::fromLatin1(node));
        return qobject_cast<Page*>(Win()->PageFrame);
    }
    TFrameQK_AlarmSettings* OpenAlarmPage(int model, const char* profile)
    {
        CreateWindowed(model, QString::fromLatin1(profile));
        Start();
        Win()->PageControlIndex->setCurrentWidget(Win()->TabSheetParaSet);
        Select(Win()->TreeViewSettings, "Power Meter > Alarm");
        // The page shows the rules the meter holds, so they must have been read before a test
        // looks at the rows.
        Drain();
        return qobject_cast<TFrameQK_AlarmSettings*>(Win()->PageFrame);
    }
    // Exchanges until every request of the cyclic sequence has been answered once more.
    void Cycle(int requests = 8)
    {
        for (int k = 0; k < requests; ++k)
            Exchange();
    }
    static QString Cell(QTreeWidget* list, int row, int column) { return list->topLevelItem(row)->text(column); }
    static QColor Colour(QTreeWidget* list, int row, int column)
    {
        return list->topLevelItem(row)->foreground(column).color();
    }
    // The event window requests sent, as (first, count).
    QList<std::pair<int, int>> Windows() const
    {
        QList<std::pair<int, int>> windows;
        // A window is asked for by writing two words to 8CFE. Fields 7 to 10 are their bytes:
        // "00","10","00","0A" joins to 0x0010 and 0x000A, which is the window (16, 10).
        for (const QString& s : Sent)
            if (s.startsWith("05,10,8C,FE,00,02,04,")) {
                const QStringList f = s.split(',');
                windows.append({ (f[7] + f[8]).toInt(nullptr, 16), (f[9] + f[10]).toInt(nullptr, 16) });
            }
        return windows;
    }
};

// ---- Alarm settings page ----

TEST_F(QuorvaKLogPages, AlarmPageListsByFirmwareAndConditionRules)
{
    TFrameQK_AlarmSettings* page = OpenAlarmPage(4, "KZ:1.01"); // A.01
    ASSERT_TRUE(page);
    TFrameQK_AlarmSettings::TRow& row2 = page->Rows[1];
    // The list grows with the firmware: 51 entries at 2.50, 80 at 3.01 and 121 at A.01. The index
    // is the channel word held by the meter, so entries may only be added at the end.
    ASSERT_EQ(row2.Var->count(), 121);
    EXPECT_EQ(row2.Var->itemText(120), "W/Battery Status 18 (Integer)");
    EXPECT_EQ(row2.Delay->toolTip(), "Range: 0~600000");
    // The meter's sample rule 1: Volts AN above 2400 raw at PT 400/100.
    EXPECT_TRUE(page->Rows[0].Enabled->isChecked());
    EXPECT_EQ(page->Rows[0].Var->currentIndex(), 1);
    // 2400 raw is 240.0 V at the meter; times 400/100 it is 960.0.
    EXPECT_EQ(page->Rows[0].Target->text(), "960.0");
    EXPECT_EQ(page->Rows[0].Delay->text(), "1000");

    // The first channel past the 2.50 list takes neither condition nor set point: both are hidden
    // and set back to 0, so nothing of the former choice stays behind.
    row2.Var->setCurrentIndex(51);
    EXPECT_FALSE(row2.Condition->isVisibleTo(page));
    EXPECT_FALSE(row2.Target->isVisibleTo(page));
    EXPECT_EQ(row2.Target->text(), "0");
    EXPECT_EQ(row2.Condition->currentIndex(), 0);
    // Entries 52 to 79 are the 28 digital inputs, for which the condition is fixed to equal.
    row2.Var->setCurrentIndex(60);
    EXPECT_TRUE(row2.Condition->isVisibleTo(page));
    EXPECT_EQ(row2.Condition->currentText(), "  =");
    EXPECT_FALSE(row2.Condition->isEnabled());
    row2.Var->setCurrentIndex(82); // Temperature 3
    EXPECT_EQ(row2.Condition->currentText(), "  >");
    EXPECT_FALSE(row2.Condition->isEnabled());
    // The combo is disabled for the user at this point, but code can still set it. That gives the
    // next channel, whose condition is free, a selection to keep.
    row2.Condition->setCurrentIndex(2);
    row2.Var->setCurrentIndex(87); // W/Temperature 3
    EXPECT_TRUE(row2.Condition->isEnabled());
    EXPECT_EQ(row2.Condition->currentIndex(), 2) << "the selection is kept";

    // This builds another window, so page and row2 are not used from here on.
    TFrameQK_AlarmSettings* older = OpenAlarmPage(0, "K:3.01");
    ASSERT_TRUE(older);
    EXPECT_EQ(older->Rows[0].Var->count(), 80);
    EXPECT_EQ(older->Rows[0].Var->itemText(79), "DI 324 (Integer)");
    EXPECT_EQ(older->Rows[0].Delay->toolTip(), "Range: 0~30000");
}

TEST_F(QuorvaKLogPages, AlarmPageSendsTypedRulesAndHoldsAChannelWithoutAType)
{
    TFrameQK_AlarmSettings* page = OpenAlarmPage(0, "K:3.01");
    ASSERT_TRUE(page);
    // The third rule: five words per rule from 104E put it at 1058 to 105C.
    TFrameQK_AlarmSettings::TRow& r = page->Rows[2];
    r.Enabled->setChecked(true);
    r.Var->setCurrentIndex(17); // Watt Total
    r.Condition->setCurrentIndex(2);
    r.Target->selectAll();
    QTest::keyClicks(r.Target, "-8");
    r.Delay->selectAll();
    // The meter holds the delay in steps of ten: 35 is 3.5 steps, goes out as 4 and comes back as
    // 40.
    QTest::keyClicks(r.Delay, "35");
    r.RO->setCurrentIndex(10);
    page->AndChecks[7]->setChecked(true);
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonSetAlarmSettings->click();
    EXPECT_EQ(Asked->Asked().value(0).Text, "Are you sure you want to send these parameters to the device?");
    Drain();
    // PT 400/100 and CT 200/5: -8 kW is -8 / 4 / 40 x 1000 = -50.
    EXPECT_EQ(Sim.Holding(5, 0x1048), 0x0005);
    EXPECT_EQ(Sim.Holding(5, 0x1049), 0x0080);
    EXPECT_EQ(Sim.Holding(5, 0x1058), 17);
    // The condition is stored one above its index in the combo, so 2 becomes 3.
    EXPECT_EQ(Sim.Holding(5, 0x1059), 3);
    // -50 as a 16-bit word: 65536 - 50 = 65486 = 0xFFCE.
    EXPECT_EQ(Sim.Holding(5, 0x105A), 0xFFCE);
    EXPECT_EQ(Sim.Holding(5, 0x105B), 4);
    EXPECT_EQ(Sim.Holding(5, 0x105C), 10);
    // Fetched again, since the read-back may have put a new page in the frame.
    page = qobject_cast<TFrameQK_AlarmSettings*>(Win()->PageFrame);
    EXPECT_EQ(page->Rows[2].Target->text(), "-8.000") << "reloaded from the read-back";
    EXPECT_EQ(page->Rows[2].Delay->text(), "40");

    // A rule whose channel the meter holds without a type shows the word held, its set point as
    // the raw word it cannot convert (not to be typed over), and goes back as it came.
    Sim.SetHolding(5, 0x104E + 5 * 3, { 200, 2, 1234, 5, 1 });
    Form->CommandQueue += "01,03,10,46,00,58";
    Drain();
    page = qobject_cast<TFrameQK_AlarmSettings*>(Win()->PageFrame);
    EXPECT_EQ(page->Rows[3].Var->currentIndex(), -1);
    EXPECT_EQ(page->Rows[3].Var->placeholderText(), "200");
    EXPECT_EQ(page->Rows[3].Target->text(), "1234");
    EXPECT_FALSE(page->Rows[3].Target->isEnabled());
    // Other words are put in the meter first, so that the 200 and 1234 found afterwards must have
    // come from the page and were not simply left there.
    Sim.SetHolding(5, 0x104E + 5 * 3, { 1, 1, 0, 0, 0 });
    Asked->ClearAsked();
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonSetAlarmSettings->click();
    // The confirmation and nothing more: a held channel is not refused as a missing choice.
    EXPECT_EQ(Asked->Asked().size(), 1) << Asked->Asked().last().Text.toStdString();
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x104E + 5 * 3), 200);
    EXPECT_EQ(Sim.Holding(5, 0x104E + 5 * 3 + 2), 1234);
    // Picking a channel gives the set point back to the user.
    page = qobject_cast<TFrameQK_AlarmSettings*>(Win()->PageFrame);
    page->Rows[3].Var->setCurrentIndex(1);
    EXPECT_TRUE(page->Rows[3].Target->isEnabled());

    Connection.Running = false;
    // A change of the connection reaches the buttons when the form passes it on with this call.
    Form->ForwardUpdatePageEnabling();
    EXPECT_FALSE(page->ButtonSetAlarmSettings->isEnabled());
}

TEST_F(QuorvaKLogPages, AlarmPageHoldsATypeTheFirmwareLacks)
{
    TFrameQK_AlarmSettings* page = OpenAlarmPage(0, "K:2.50");
    ASSERT_TRUE(page);
    // 60 is a digital input from 3.01 on, but the list for 2.50 ends at index 50.
    Form->AlarmSettings.Rules[4].Items = 60;
    page->LoadSettings();
    EXPECT_EQ(page->Rows[4].Var->count(), 51);
    EXPECT_EQ(page->Rows[4].Var->currentIndex(), -1);
    EXPECT_EQ(page->Rows[4].Var->placeholderText(), "60");
    // The meter's word is kept, not stored as no choice.
    page->StoreSettings();
    EXPECT_EQ(Form->AlarmSettings.Rules[4].Items, 60);
}

// ---- Max/min, SOE and alarm log ----

TEST_F(QuorvaKLogPages, MaxMinRowsByFirmwareAndReset)
{
    auto* page = OpenReading<TFrameQK_MaxMin>(0, "K:1.30", "Max and Min");
    ASSERT_TRUE(page);
    Cycle(12);
    QTreeWidget* list = page->ListViewMaxMin;
    EXPECT_EQ(Cell(list, 0, 0), "Volts AN");
    EXPECT_EQ(Cell(list, 0, 1), "920.0 V");
    EXPECT_EQ(Cell(list, 0, 2), "2024-01-16 23:59:30");
    EXPECT_EQ(Cell(list, 0, 3), "840.0 V");
    // Row 24 is the last one filled at this firmware. The rows for the demand currents stay in the
    // list but are left blank.
    EXPECT_EQ(Cell(list, 24, 3), "21.00 %");
    EXPECT_EQ(Colour(list, 0, 1), Blue);
    for (int row = 25; row < 28; ++row) {
        EXPECT_EQ(Cell(list, row, 0), "");
        EXPECT_EQ(Cell(list, row, 1), "");
    }
    // The rows being blank is not enough: the registers behind them must not be asked for either.
    for (const QString& s : Sent)
        EXPECT_FALSE(s.startsWith("05,03,46,06")) << "no demand currents below 1.40";

    Asked->Answer(PromptAnswer::Yes);
    page->ButtonClearMaxMin->click();
    EXPECT_EQ(Asked->Asked().value(0).Text, "Are you sure you want to reset maximum and minimum registers?");
    // One word, 000A, written to 1010. The comparison takes in the whole queue, so a read-back
    // would fail it.
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,10,10,00,01,02,00,0A" });
    Connection.Running = false;
    Form->ForwardUpdatePageEnabling();
    EXPECT_FALSE(page->ButtonClearMaxMin->isEnabled());

    // Switched on again before the next window, which needs a running connection to exchange
    // anything.
    Connection.Running = true;
    auto* newer = OpenReading<TFrameQK_MaxMin>(0, "K:1.40", "Max and Min");
    Cycle(12);
    EXPECT_EQ(Cell(newer->ListViewMaxMin, 27, 0), "I C (Demand)");
    // A demand current has a maximum but no minimum, which shows as dashes.
    EXPECT_EQ(Cell(newer->ListViewMaxMin, 27, 3), "  --");
}

TEST_F(QuorvaKLogPages, AlarmLogRecordsStatusAndResetByFirmware)
{
    // One profile for each stage of the channel list: up to index 50, up to 79, and the full one
    // that adds the W/ channels.
    for (const char* profile : { "K:2.50", "K:3.01", "KZ:1.05" }) {
        SCOPED_TRACE(profile);
        auto* page = OpenReading<TFrameQK_Alarm>(0, profile, "Alarm Log");
        ASSERT_TRUE(page);
        // A record is ten words, so + 10 is the second and + 20 the third. The first three words
        // are the state, the channel and the value: channel 52 with value 1 shows as DI 111 ON.
        Sim.SetHolding(5, 0x42A9 + 10, { 0x0303, 52, 1 });
        // Channel 85 is known from A.01 on. 0xFFF6 is -10 in hundredths of a degree, shown as
        // -0.1.
        Sim.SetHolding(5, 0x42A9 + 20, { 0x0000, 85, 0xFFF6 });
        Sim.SetHolding(5, 0x102E + 4, 0);
        Sent.clear();
        Cycle(6);
        QTreeWidget* list = page->ListViewAlarm;
        const bool from301 = QString(profile) != "K:2.50";
        const bool a01 = QString(profile).startsWith("KZ");
        EXPECT_EQ(Cell(list, 0, 3), "Volts AN");
        EXPECT_EQ(Cell(list, 0, 5), "Out");
        EXPECT_EQ(Colour(list, 0, 5), Red);
        EXPECT_EQ(Cell(list, 0, 6), "1");
        EXPECT_EQ(Cell(list, 0, 2), "125");
        EXPECT_EQ(Cell(list, 1, 5), "AND Out");
        EXPECT_EQ(Cell(list, 1, 6), "3");
        // A channel the firmware does not list leaves name and value blank, while the state beside
        // them is still shown.
        EXPECT_EQ(Cell(list, 1, 3), from301 ? "DI 111" : "");
        EXPECT_EQ(Cell(list, 1, 4), from301 ? "ON" : "");
        EXPECT_EQ(Cell(list, 2, 5), "In");
        EXPECT_EQ(Colour(list, 2, 5), Green);
        EXPECT_EQ(Colour(list, 2, 3), Blue);
        EXPECT_EQ(Cell(list, 2, 3), a01 ? "W/Temperature 1" : "");
        EXPECT_EQ(Cell(list, 2, 4), a01 ? "-0.1 " + DegreeCelsiusSign() : "");
        EXPECT_EQ(Label("LabelNewAlarm")->text(), "Yes");
        EXPECT_EQ(Label("LabelNewAlarm")->palette().color(QPalette::WindowText), Red);
        // The pointer register holds 0 in all three passes. Below 3.01 that reads as 16, later as
        // the plain 0.
        EXPECT_EQ(Label("LabelAlarmPointer")->text(), from301 ? "0" : "16");

        // A block of another length changes nothing.
        Win()->HandleRegisterReply(0x42A9, QList<std::uint16_t>(80, 0));
        EXPECT_EQ(Cell(list, 0, 3), "Volts AN");

        Asked->ClearAsked();
        Asked->Answer(PromptAnswer::Yes);
        page->ButtonClearAlarmFlag->click();
        EXPECT_EQ(Asked->Asked().value(0).Text, "Are you sure you want to reset all Alarm Log flags?");
        // From 3.01 one command word does the reset. Before that 16 words are cleared one by one,
        // 32 zero bytes. Either way 102E is read again, so that the label follows the meter.
        const QString reset
            = from301 ? "01,10,10,21,00,01,02,00,0A" : "01,10,10,1E,00,10,20" + QString(",00").repeated(32);
        EXPECT_EQ(Form->CommandQueue, (QStringList { reset, "01,03,10,2E,00,0A" }));
        if (from301) {
            Drain();
            EXPECT_EQ(Label("LabelNewAlarm")->text(), "No");
            EXPECT_EQ(Label("LabelNewAlarm")->palette().color(QPalette::WindowText), Blue);
        }
    }
}

TEST_F(QuorvaKLogPages, SoeRecordsModuleAndPointer)
{
    auto* page = OpenReading<TFrameQK_SOE>(0, "K:2.50", "SOE Log");
    ASSERT_TRUE(page);
    Sim.SetHolding(5, 0x43E9 + 80, 7);
    // The last word of the first record holds the inputs as bits: 0x0021 is bit 0 and bit 5, so DI
    // 1 and DI 6 are ON.
    Sim.SetHolding(5, 0x4399 + 7, 0x0021);
    Sim.SetHolding(5, 0x102E + 5, 0);
    Cycle(6);
    QTreeWidget* list = page->ListViewSOE;
    EXPECT_EQ(Cell(list, 0, 1), "2024-01-16 09:00:01");
    EXPECT_EQ(Cell(list, 0, 2), "250");
    const char* expected[6] = { "ON", "OFF", "OFF", "OFF", "OFF", "ON" };
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(Cell(list, 0, 3 + j), expected[j]);
        EXPECT_EQ(Colour(list, 0, 3 + j), QString(expected[j]) == "ON" ? Red : Green);
    }
    EXPECT_EQ(Colour(list, 0, 1), Blue);
    EXPECT_EQ(Label("LabelSOEModule")->text(), "??");
    // A pointer of 0 shows as 20 here, the number of records in the log.
    EXPECT_EQ(Label("LabelSOEPointer")->text(), "20");
}

TEST_F(QuorvaKLogPages, SaveWritesTheListInTheChosenFormat)
{
    auto* page = OpenReading<TFrameQK_SOE>(0, "K:3.01", "SOE Log");
    ASSERT_TRUE(page);
    Cycle(6);
    QTemporaryDir dir;
    // An unknown extension: the chosen filter (2, CSV) adds its own.
    Asked->AnswerFile(dir.filePath("soe.log"), 2);
    page->ButtonSave->click();
    QFile csv(dir.filePath("soe.log.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split("\r\n");
    EXPECT_EQ(lines.value(0), "No.,Time Stamp,ms,DI 1,DI 2,DI 3,DI 4,DI 5,DI 6");
    EXPECT_EQ(lines.value(1), "1,2024-01-16 09:00:01,250,ON,OFF,OFF,OFF,OFF,OFF");
    EXPECT_EQ(
        Asked->Asked().value(0).Filter, "Text file (*.txt)|*.txt|CSV file (*.csv)|*.csv|Excel file (*.xls)|*.xls");
    // A page that names no folder: its dialog opens where the last one was left.
    EXPECT_EQ(Asked->Asked().value(0).Folder, "");

    // The extension decides over the filter, whatever its case.
    Asked->AnswerFile(dir.filePath("soe.TXT"), 3);
    page->ButtonSave->click();
    QFile text(dir.filePath("soe.TXT"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().startsWith("No.\tTime Stamp\tms"));
}

// ---- Event log ----

class QuorvaKEventLog : public QuorvaKLogPages {
protected:
    TFrameQKF_EventLog* Open(const char* profile, int events)
    {
        // The events are laid down before and after CreateWindowed and again after Start, so that
        // the registers hold them when the page opens, whatever those two calls put there.
        Meter.Events = TQuorvaKProfile::SampleEvents(events);
        CreateWindowed(3, QString::fromLatin1(profile));
        Meter.Events = TQuorvaKProfile::SampleEvents(events);
        TQuorvaKProfile::SetEvents(Sim, 5, Meter.Events);
        Start();
        TQuorvaKProfile::SetEvents(Sim, 5, Meter.Events);
        Select(Win()->TreeViewData, "Event Log");
        // From here on Windows() counts just the requests made since the page was opened.
        Sent.clear();
        return qobject_cast<TFrameQKF_EventLog*>(Win()->PageFrame);
    }
    QStringList Captions(QTreeWidget* list) const
    {
        QStringList captions;
        for (int k = 0; k < list->topLevelItemCount(); ++k)
            captions += list->topLevelItem(k)->text(0);
        return captions;
    }
    static QStringList Range(int first, int last)
    {
        // Both ends are included: Range(16, 25) gives ten numbers.
        QStringList r;
        for (int n = first; n <= last; ++n)
            r += QString::number(n);
        return r;
    }
};

// The event log's save dialog opens in the working folder; the list is saved where the user chose.
TEST_F(QuorvaKEventLog, SaveOpensInTheWorkingFolder)
{
    TFrameQKF_EventLog* page = Open("KV:3.01", 3);
    ASSERT_TRUE(page);
    QTemporaryDir dir;
    // Messages from opening the window do not count, so the one entry expected below is the save
    // dialog.
    Asked->ClearAsked();
    Asked->AnswerFile(dir.filePath("events.csv"), 2);
    page->ButtonSave->click();
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked().first().Kind, AskKind::SaveFile);
    EXPECT_EQ(Asked->Asked().first().Folder, ".");
    QFile csv(dir.filePath("events.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readAll().startsWith("No.,Time Stamp,ms,Reason"));
}

TEST_F(QuorvaKEventLog, NewestTenAreKeptOnScreen)
{
    TFrameQKF_EventLog* page = Open("KV:3.01", 25);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ExchangeUntil([&] { return page->ListViewEvent->topLevelItemCount() == 10; }));
    // The newest ten of 25 start at 25 - 10 + 1 = 16.
    EXPECT_EQ(Windows().value(0), std::make_pair(16, 10));
    EXPECT_EQ(Captions(page->ListViewEvent), Range(16, 25));
    EXPECT_EQ(Label("LabelEventPointer")->text(), "25");
    // Record 16 (index 15): odd, a swell on phase A.
    EXPECT_EQ(Cell(page->ListViewEvent, 0, 3), "Voltage Swell (A)");
    EXPECT_EQ(Cell(page->ListViewEvent, 0, 1), "2024-01-17 08:15:30");
    EXPECT_EQ(Colour(page->ListViewEvent, 0, 4), Blue);

    // Refreshed again and again: a new event moves the window.
    TQuorvaKProfile::SetEvents(Sim, 5, TQuorvaKProfile::SampleEvents(26));
    // With 26 events the window starts at 17; the list drops record 16 and does not grow past ten
    // rows.
    ASSERT_TRUE(ExchangeUntil([&] { return Cell(page->ListViewEvent, 0, 0) == "17"; }));
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 10);

    TFrameQKF_EventLog* few = Open("KV:3.01", 5);
    ASSERT_TRUE(ExchangeUntil([&] { return few->ListViewEvent->topLevelItemCount() == 5; }));
    // With fewer than ten events the window starts at 1 and its count is cut to what there is.
    EXPECT_EQ(Windows().value(0), std::make_pair(1, 5));
}

TEST_F(QuorvaKEventLog, ReadsOfFiftyInWindowsOfTenThenIdle)
{
    struct Case {
        int Newest;
        QList<std::pair<int, int>> Windows;
        int Rows;
    };
    // Fifty up to 120 start at 120 - 50 + 1 = 71 and take five windows. With 30 events the start
    // is held at 1 and three windows are enough.
    const Case cases[] = {
        { 120, { { 71, 10 }, { 81, 10 }, { 91, 10 }, { 101, 10 }, { 111, 10 } }, 50 },
        { 30, { { 1, 10 }, { 11, 10 }, { 21, 10 } }, 30 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Newest);
        TFrameQKF_EventLog* page = Open("KV:3.01", c.Newest);
        ASSERT_TRUE(page);
        page->ComboDataCount->setCurrentIndex(1);
        // The read works back from the newest record, so the page has to know it before the button
        // is used.
        ASSERT_TRUE(ExchangeUntil([&] { return Label("LabelEventPointer")->text() == QString::number(c.Newest); }));
        Sent.clear();
        page->ButtonReadClick();
        EXPECT_FALSE(page->ButtonRead->isEnabled());
        EXPECT_TRUE(page->ButtonStop->isEnabled());
        EXPECT_TRUE(page->ProgressBar1->isVisibleTo(page));
        // The Read button comes back when the last window is in, so it marks the end of the read.
        ASSERT_TRUE(ExchangeUntil([&] { return page->ButtonRead->isEnabled(); }, 40));
        EXPECT_EQ(Windows(), c.Windows);
        // Here the windows add up in the list, unlike the newest-ten mode, which keeps ten rows.
        EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), c.Rows);
        EXPECT_EQ(Cell(page->ListViewEvent, 0, 0), QString::number(c.Windows[0].first));
        EXPECT_FALSE(page->ButtonStop->isEnabled());
        EXPECT_FALSE(page->ProgressBar1->isVisibleTo(page));
        EXPECT_EQ(Form->EventReadCount, 0);
    }
}

TEST_F(QuorvaKEventLog, StartBeyondNewestAndUnknownNewestRequestNothing)
{
    TFrameQKF_EventLog* page = Open("KV:3.01", 120);
    ASSERT_TRUE(page);
    // Index 2 lets the user name the first record, so the start field can be written in.
    page->ComboDataCount->setCurrentIndex(2);
    EXPECT_FALSE(page->EditStartRecord->isReadOnly());
    ASSERT_TRUE(ExchangeUntil([&] { return Label("LabelEventPointer")->text() == "120"; }));
    // A row that belongs to no record, to show that the click empties the list even when nothing
    // is then read. The list owns the item and deletes it.
    new QTreeWidgetItem(page->ListViewEvent, { "x" });
    page->EditStartRecord->setText("200");
    page->ButtonReadClick();
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 0);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_TRUE(page->ButtonRead->isEnabled());

    // A clear acknowledged, no reply yet: nothing is asked for, never a window of 0xFFFF records.
    Form->NewestEventRecord = -1;
    // A valid start, so the unknown newest record is the one thing left to hold the read back.
    page->EditStartRecord->setText("1");
    page->ButtonReadClick();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_TRUE(page->ButtonRead->isEnabled());
}

TEST_F(QuorvaKEventLog, ClearLogEmptiesTheListAndItStaysEmpty)
{
    TFrameQKF_EventLog* page = Open("KV:3.01", 25);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ExchangeUntil([&] { return page->ListViewEvent->topLevelItemCount() == 10; }));
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonClearLog->click();
    EXPECT_EQ(Asked->Asked().value(0).Text, "Are you sure you want to clear all of the event record?");
    // The clear is a write of 0055 to 800F. Once it has gone through, the newest record is unknown
    // (-1) until the meter reports it again.
    ASSERT_TRUE(ExchangeUntil([&] { return Sent.contains("05,10,80,0F,00,01,02,00,55"); }, 30));
    EXPECT_EQ(Form->NewestEventRecord, -1);
    ASSERT_TRUE(ExchangeUntil([&] { return page->ListViewEvent->topLevelItemCount() == 0; }));
    // Further exchanges give a late window reply its chance to fill the list again.
    Cycle(5);
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 0);
    EXPECT_EQ(Label("LabelEventPointer")->text(), "0");
}

TEST_F(QuorvaKEventLog, AReplyClaimingTwelveRecordsShowsTenAndReasonsByFirmware)
{
    TFrameQKF_EventLog* page = Open("KV:3.01", 0);
    ASSERT_TRUE(page);
    // A window reply is 3 head words (newest, first, count) and ten records of 8 words, 83 in all.
    // A count of 12 goes beyond what it can carry, so reading must end at the tenth record.
    QList<std::uint16_t> reply(83, 0);
    reply[0] = 40;
    reply[1] = 31;
    reply[2] = 12;
    for (int i = 0; i < 10; ++i)
        reply[3 + 8 * i + 4] = 0x000B;
    Form->CommandQueue.clear();
    Win()->HandleRegisterReply(0x8CFD, reply);
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 10);
    // The first record is 31, so the tenth row is 31 + 9 = 40.
    EXPECT_EQ(Cell(page->ListViewEvent, 9, 0), "40");
    // From 3.01 the reason is a set of bits, sag on A, B, C and then swell on A, B, C: 0x000B is
    // bits 0, 1 and 3.
    EXPECT_EQ(Cell(page->ListViewEvent, 0, 3), "Voltage Sag (A/B); Voltage Swell (A)");

    // Before 3.01 the word is a plain code: 2 is a swell, and 0x000B stands for nothing, so the
    // text is empty.
    EXPECT_EQ(QuorvaKEventReasonText(0x000B, "2.90"), "");
    EXPECT_EQ(QuorvaKEventReasonText(2, "2.90"), "Voltage Swell");
    EXPECT_EQ(QuorvaKEventReasonText(0x0030, "3.01"), "Voltage Swell (B/C)");
    EXPECT_EQ(QuorvaKEventReasonText(0, "3.01"), "");
}

TEST_F(QuorvaKEventLog, AWindowGivenUpEndsTheReadWithAMessage)
{
    TFrameQKF_EventLog* page = Open("KV:3.01", 120);
    ASSERT_TRUE(page);
    page->ComboDataCount->setCurrentIndex(1);
    ASSERT_TRUE(ExchangeUntil([&] { return Label("LabelEventPointer")->text() == "120"; }));
    page->ButtonReadClick();
    // The fault is added after the first window has come in, so the read breaks off in the middle
    // and not at its start.
    ASSERT_TRUE(ExchangeUntil([&] { return page->ListViewEvent->topLevelItemCount() == 10; }));
    // The meter stops answering the window reads.
    SimFault fault;
    fault.Kind = SimFault::NoReply;
    // The address of the window read itself; the write that chooses the window goes to 8CFE.
    fault.Address = 0x8CFD;
    fault.Times = -1;
    Sim.AddFault(fault);
    // The message comes up during the exchanges below, so its answer must be ready before them.
    Asked->Answer(PromptAnswer::Ok);
    ASSERT_TRUE(ExchangeUntil([&] { return page->ButtonRead->isEnabled(); }, 20));
    EXPECT_EQ(Asked->Asked().value(0).Caption, "Error");
    EXPECT_EQ(Asked->Asked().value(0).Text, "The meter did not answer a window of the event log. Reading stopped.");
    EXPECT_FALSE(page->ButtonStop->isEnabled());
    // Nothing is left to read, so the page does not go on with the next window after the message.
    EXPECT_EQ(Form->EventReadCount, 0);
}

TEST_F(QuorvaKEventLog, StopEndsAtTheNextReplyAndModeZeroRefillsTheList)
{
    TFrameQKF_EventLog* page = Open("KV:3.01", 120);
    ASSERT_TRUE(page);
    page->ComboDataCount->setCurrentIndex(1);
    ASSERT_TRUE(ExchangeUntil([&] { return Label("LabelEventPointer")->text() == "120"; }));
    page->ButtonReadClick();
    ASSERT_TRUE(ExchangeUntil([&] { return page->ListViewEvent->topLevelItemCount() == 10; }));
    page->ButtonStop->click();
    // The window already asked for is still shown, then the page is idle.
    ASSERT_TRUE(ExchangeUntil([&] { return page->ButtonRead->isEnabled(); }));
    // One window was shown and a second was on its way when Stop was clicked: 10 + 10 rows and two
    // requests in all.
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 20);
    EXPECT_EQ(Windows().size(), 2);
    EXPECT_FALSE(page->ButtonStop->isEnabled());

    // Back to the newest ten while idle: the list empties and fills again by itself.
    page->ComboDataCount->setCurrentIndex(0);
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 0);
    EXPECT_TRUE(page->EditStartRecord->isReadOnly());
    ASSERT_TRUE(ExchangeUntil([&] { return page->ListViewEvent->topLevelItemCount() == 10; }));
    // Records run upwards, so the newest stands in the last row.
    EXPECT_EQ(Cell(page->ListViewEvent, 9, 0), "120");
}

} // namespace
