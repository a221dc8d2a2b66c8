/*
 * Runs the SOE, alarm and system event log pages inside the real device window against a simulated
 * meter. A test opens a page by its tree node, puts records and newest-record pointers into the
 * simulator, and then exchanges requests until the page has read them. It then compares list rows,
 * labels, button states and the queued or sent requests. The pages differ in how they read: the
 * event page asks for records one by one through a selector register, with a mode for the newest
 * twenty and one for the whole log.
 */
#include "FamilyWindowFixture.h"
#include "Ombrel850FormFixture.h"
#include "Ombrel850LogSim.h"
#include "frmOmb850_Logs.h"
#include "frmOmbrel850.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// An Ombrel 852 with its real device window on a simulated meter, on one of the log pages.
class Ombrel850LogPages : public FamilyWindowFixture<Ombrel850FormFixture, TFormOmbrel850> {
protected:
    // The profile has to be in place before the window is created and the connection started.
    // Drain then works off what opening the page queued, so a test begins with its page idle.
    void Open(const char* node, int modelIndex = 1)
    {
        Meter = TOmbrel850Profile::ForModel(modelIndex);
        CreateWindowed(modelIndex);
        Start();
        Select(Win()->TreeViewData, QString::fromLatin1(node));
        Drain();
    }
    // Gives null when the page now open is of another type, so the tests assert the result before
    // using it.
    template <class Page> Page* On() const { return dynamic_cast<Page*>(Win()->PageFrame); }
    // The meter's records are put in after Open: loading the meter starts a unit afresh.
    // Exchanges until the command queue has run empty and the next cyclic read was sent.
    void Pass(int limit = 400)
    {
        // The first exchange is unconditional: with an empty queue it sends the cyclic read whose
        // reply may queue the record reads. The limit ends the loop if a page keeps queuing; the
        // default of 400 leaves room for 100 event records at two requests each.
        Exchange();
        while (limit-- > 0 && !Form->CommandQueue.isEmpty())
            Exchange();
    }
    static QStringList Column(const QTreeWidget* list, int column)
    {
        QStringList texts;
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            texts += list->topLevelItem(r)->text(column);
        return texts;
    }
    // The records an event read asked for: the selector values sent, in order.
    static QList<int> EventIndexes(const QStringList& requests)
    {
        // Picks out the writes of one register at 0x3808, whatever the unit address in the first
        // field. Fields 7 and 8 are the two bytes of the value: "05,10,38,08,00,01,02,00,19" gives
        // "0019", record 25.
        QList<int> indexes;
        for (const QString& r : requests)
            if (r.mid(3).startsWith(QLatin1String("10,38,08,00,01,02,")))
                indexes += r.section(QLatin1Char(','), 7, 8).remove(QLatin1Char(',')).toInt(nullptr, 16);
        return indexes;
    }
    void PutEvents(int newest)
    {
        // Day, minute and code are derived from the record number, so rows can be told apart. The
        // code runs from 1 to 13: record 1 gets 1 % 13 + 1 = 2, and record 13 starts again at 1.
        for (int n = 1; n <= newest; ++n)
            Ombrel850LogSim::SetEventRecord(Sim, 5, n,
                { 24, 3, static_cast<std::uint16_t>(1 + n % 28), 10, static_cast<std::uint16_t>(n % 60), 0,
                    static_cast<std::uint16_t>(n % 13 + 1) });
        // The three counts are the newest SOE, alarm and event record, in that order. The page
        // learns from this pointer how many records there are to ask for.
        Ombrel850LogSim::SetNewest(Sim, 5, 0, 0, newest);
    }
};

TEST_F(Ombrel850LogPages, SoeRecordsThroughTheSelector)
{
    Open("SOE Log");
    // The milliseconds come as two bytes in registers of their own: 2 * 256 + 13 = 525. In the
    // last register bit 0 is the first input, so 0x0005 switches on inputs 1 and 3, and 0x0080 in
    // the next record switches on input 8, list column 10.
    Ombrel850LogSim::SetSoeRecord(Sim, 5, 1, { 24, 3, 9, 13, 45, 7, 2, 13, 0x0005 });
    Ombrel850LogSim::SetSoeRecord(Sim, 5, 20, { 25, 12, 31, 23, 59, 59, 0, 0, 0x0080 });
    Ombrel850LogSim::SetNewest(Sim, 5, 20, 0, 0);
    auto* page = On<TFrameOmb850_SOE>();
    ASSERT_TRUE(page);
    Pass();
    QTreeWidgetItem* first = page->ListViewSOE->topLevelItem(0);
    EXPECT_EQ(first->text(1), "2024-03-09 13:45:07");
    EXPECT_EQ(first->text(2), "525");
    EXPECT_EQ(Column(page->ListViewSOE, 3).first(), "ON");
    const QStringList di = { first->text(3), first->text(4), first->text(5), first->text(6), first->text(7),
        first->text(8), first->text(9), first->text(10) };
    EXPECT_EQ(di, QStringList({ "ON", "OFF", "ON", "OFF", "OFF", "OFF", "OFF", "OFF" }));
    // ON is drawn in red and OFF in green.
    EXPECT_EQ(first->foreground(3).color(), QColor(255, 0, 0));
    EXPECT_EQ(first->foreground(4).color(), QColor(0, 255, 0));
    EXPECT_EQ(page->ListViewSOE->topLevelItem(19)->text(10), "ON");
    EXPECT_EQ(page->ListViewSOE->topLevelItem(19)->text(1), "2025-12-31 23:59:59");
    EXPECT_EQ(page->LabelSOENewestPointer->text(), "20");
    EXPECT_EQ(page->ListViewSOE->topLevelItemCount(), 20);

    // A record index without a row is no record of this list.
    Feed(0x3900, { 24, 1, 1, 0, 0, 0, 0, 1, 0xFF, 99, 21 });
    // The eleventh register is the record index. Both 21 and 0 lie outside rows 1 to 20, so the
    // whole reply is dropped, including the 99 in the tenth register, and the pointer label keeps
    // its 20.
    Feed(0x3900, { 24, 1, 1, 0, 0, 0, 0, 1, 0xFF, 99, 0 });
    EXPECT_EQ(page->LabelSOENewestPointer->text(), "20");
    EXPECT_EQ(Column(page->ListViewSOE, 1).count(QStringLiteral("2024-01-01 00:00:00")), 0);
    Feed(0x3900, { 24, 1, 1, 0, 0, 0, 0, 1, 0xFF, 99 });
    EXPECT_EQ(page->LabelSOENewestPointer->text(), "20") << "ten registers are no record";

    // Clear SOE: the password gate and the question, then the clear bit; the simulator's log empties.
    Asked->Answer(PromptAnswer::No);
    // A refused question must leave the queue without the clear command. Queued requests carry
    // address 01, while the requests recorded as sent carry the meter's own address, 05.
    page->ButtonClearSOE->click();
    EXPECT_FALSE(Form->CommandQueue.contains("01,10,08,37,00,01,02,00,04"));
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonClearSOE->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to clear SOE log?");
    EXPECT_TRUE(Form->CommandQueue.contains("01,10,08,37,00,01,02,00,04"));
    // The first pass sends the clear command, the second reads the emptied log back. The rows stay
    // in this list and are filled with zeros, so the item pointer taken earlier is still valid.
    Pass();
    Pass();
    EXPECT_EQ(page->LabelSOENewestPointer->text(), "0");
    EXPECT_EQ(first->text(2), "0");

    // The button state is worked out when the page is told to update, so the call has to follow
    // the change of the connection.
    Connection.Running = false;
    Form->ForwardUpdatePageEnabling();
    EXPECT_FALSE(page->ButtonClearSOE->isEnabled());
}

TEST_F(Ombrel850LogPages, AlarmRecordsAndSave)
{
    Open("Alarm Log");
    // The first register packs two things: the high byte 3 is the limit ID, the low byte is 1 for
    // an alarm and 0 for a reset. 143 is the flat parameter index that gives both the channel name
    // and the percent sign. Here the milliseconds fill a single register, and a negative value
    // travels as two's complement, so -12 is 0xFFF4.
    Ombrel850LogSim::SetAlarmRecord(Sim, 5, 1, { 0x0301, 143, 5, 24, 3, 9, 13, 45, 7, 250 });
    Ombrel850LogSim::SetAlarmRecord(Sim, 5, 2, { 0x0300, 143, static_cast<std::uint16_t>(-12), 24, 3, 9, 14, 0, 0, 5 });
    Ombrel850LogSim::SetNewest(Sim, 5, 0, 2, 0);
    auto* page = On<TFrameOmb850_Alarm>();
    ASSERT_TRUE(page);
    Pass();
    QTreeWidgetItem* alarm = page->ListViewAlarm->topLevelItem(0);
    QTreeWidgetItem* reset = page->ListViewAlarm->topLevelItem(1);
    EXPECT_EQ(alarm->text(1), "2024-03-09 13:45:07");
    EXPECT_EQ(alarm->text(2), "250");
    EXPECT_EQ(alarm->text(3), "D1> Watt Total (Incoming)");
    EXPECT_EQ(alarm->text(4), "5 %");
    EXPECT_EQ(alarm->text(5), "Alarm");
    EXPECT_EQ(alarm->text(6), "3");
    EXPECT_EQ(alarm->foreground(5).color(), QColor(255, 0, 0));
    EXPECT_EQ(reset->text(4), "-12 %");
    EXPECT_EQ(reset->text(5), "Reset");
    EXPECT_EQ(reset->text(6), "3");
    EXPECT_EQ(reset->foreground(5).color(), QColor(0, 255, 0));
    EXPECT_EQ(page->LabelAlarmPointer->text(), "2");

    // Save: ".TXT" is text whatever its case; a name without extension takes the chosen filter's.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Filter 3 is chosen, yet the extension already in the name decides: the file is tab separated
    // and keeps its capitals. In the second save filter 2 supplies ".csv" and commas.
    Asked->AnswerFile(dir.filePath("alarms.TXT"), 3);
    page->ButtonSave->click();
    QFile text(dir.filePath("alarms.TXT"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readLine().startsWith("No.\tTime Stamp\tms\tAlarm Channel\tValue\tStatus\tLimit ID"));
    EXPECT_TRUE(text.readLine().startsWith("1\t2024-03-09 13:45:07\t250\tD1> Watt Total (Incoming)\t5 %\tAlarm\t3"));
    Asked->AnswerFile(dir.filePath("alarms"), 2);
    page->ButtonSave->click();
    QFile csv(dir.filePath("alarms.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readLine().startsWith("No.,Time Stamp,ms,Alarm Channel"));

    Asked->Answer(PromptAnswer::Yes);
    page->ButtonClearAlarm->click();
    EXPECT_EQ(Form->CommandQueue.last(), "01,10,08,37,00,01,02,00,08");
}

TEST_F(Ombrel850LogPages, NewestTwentyEvents)
{
    Open("System Event Log");
    PutEvents(7);
    auto* page = On<TFrameOmb850_Event>();
    ASSERT_TRUE(page);
    // Requests from opening the page are dropped here, so the comparison below sees this pass
    // alone.
    Sent.clear();
    Pass();
    EXPECT_EQ(EventIndexes(Sent), QList<int>({ 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(Column(page->ListViewEvent, 0), QStringList({ "1", "2", "3", "4", "5", "6", "7" }));
    EXPECT_EQ(page->ListViewEvent->topLevelItem(0)->text(2), "DI Synchronization Demand");
    EXPECT_EQ(page->LabelAlarmPointer->text(), "7");

    PutEvents(35);
    Sent.clear();
    Pass();
    Pass();
    QList<int> expected;
    // With 35 records the newest twenty start at 35 - 20 + 1 = 16. The request check looks at the
    // last twenty selector values, so anything asked for before them does not matter.
    for (int n = 16; n <= 35; ++n)
        expected += n;
    EXPECT_EQ(EventIndexes(Sent).mid(EventIndexes(Sent).size() - 20), expected);
    QStringList numbers;
    for (int n = 16; n <= 35; ++n)
        numbers += QString::number(n);
    EXPECT_EQ(Column(page->ListViewEvent, 0), numbers);
    // Event 25 carries code 25 % 13 + 1 = 13: a code without a text.
    EXPECT_EQ(page->ListViewEvent->topLevelItem(9)->text(0), "25");
    EXPECT_EQ(page->ListViewEvent->topLevelItem(9)->text(2), "");

    // The user's click in this mode does nothing by itself.
    Form->CommandQueue.clear();
    page->ButtonReadEvent->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    // Pointer 0: nothing is asked for and the list empties.
    Ombrel850LogSim::SetNewest(Sim, 5, 0, 0, 0);
    Sent.clear();
    Exchange();
    EXPECT_EQ(Sent, QStringList { "05,03,38,07,00,01" });
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 0);
}

TEST_F(Ombrel850LogPages, AllRecordsStopAndClear)
{
    Open("System Event Log");
    PutEvents(100);
    auto* page = On<TFrameOmb850_Event>();
    ASSERT_TRUE(page);
    Pass();
    ASSERT_EQ(page->ListViewEvent->topLevelItemCount(), 20);

    page->RadioAllRecords->setChecked(true);
    page->ButtonReadEvent->click();
    EXPECT_FALSE(page->ButtonReadEvent->isEnabled());
    EXPECT_FALSE(page->RadioNewest20->isEnabled());
    EXPECT_TRUE(page->StopReading->isEnabled());
    EXPECT_TRUE(Form->CommandQueue.isEmpty()) << "nothing until the next pointer reply";
    Exchange(); // the pointer
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 0);
    // Two commands for each of the 100 records, the selector write and the read of the record.
    // Sixty exchanges therefore bring thirty rows.
    EXPECT_EQ(Form->CommandQueue.size(), 200);

    // Thirty records in, a write confirmed on another page joins the queue; Stop drops only the reads.
    for (int k = 0; k < 60; ++k)
        Exchange();
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 30);
    const QString clock = QStringLiteral("01,10,10,54,00,07,0E,00,1A,00,03,00,09,00,0E,00,05,00,1E,00,01");
    // Stands for a command the user queued elsewhere. Stop has to pick its own reads out of the
    // queue; emptying the queue would lose this write.
    Form->QueueRequests({ clock });
    page->StopReading->click();
    EXPECT_EQ(Form->CommandQueue, QStringList { clock });
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 30);
    EXPECT_TRUE(page->ButtonReadEvent->isEnabled());
    EXPECT_TRUE(page->RadioAllRecords->isEnabled());
    EXPECT_FALSE(page->StopReading->isEnabled());
    Exchange(); // the write
    // One click asks for one read. After Stop a pointer reply must not start it again, so the
    // queue stays empty and the thirty rows remain.
    Exchange(); // a pointer: no read was asked for
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 30);

    // A read to its end: the 100th reply gives the controls back.
    page->ButtonReadEvent->click();
    // The new read starts from an empty list, so the result is 100 rows and not 130.
    Pass();
    Pass();
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 100);
    EXPECT_EQ(page->ListViewEvent->topLevelItem(99)->text(0), "100");
    EXPECT_TRUE(page->ButtonReadEvent->isEnabled());
    EXPECT_FALSE(page->StopReading->isEnabled());

    // Clear Event: the list empties only when the meter acknowledges the write.
    Asked->Answer(PromptAnswer::No);
    page->ButtonClearEvent->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonClearEvent->click();
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,10,08,37,00,01,02,00,10" });
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 100);
    // This exchange carries the write and its acknowledgement, which empties the list. The label
    // follows one exchange later, when the pointer is read as 0.
    Exchange();
    EXPECT_EQ(page->ListViewEvent->topLevelItemCount(), 0);
    Exchange();
    EXPECT_EQ(page->LabelAlarmPointer->text(), "0");
}

} // namespace
