// The X-series log pages in the real device window against the simulated meter: the alarm and SOE
// lists and their colours, max/min, the trending log retrieved, drawn and saved, and the waveform
// log's captures and retrieval.

#include "FormatSettings.h"
#include "QuorvaRFamily.h"
#include "QuorvaRFormFixture.h"
#include "SmTrend.h"
#include "frmDeviceUI.h"
#include "frmQR_LogLists.h"
#include "frmQR_Trend.h"
#include "frmQR_Wave.h"
#include "frmQuorvaR.h"
#include "glbQuorvaRLogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// The ring holds 336 records of 7 registers, from 0x2978 up to but not including 0x32A8. A full
// read takes 17 records, which is 119 (0x77) registers. Pointer 17 starts at 0x2978 + 7 x 17 =
// 0x29EF; its 319 records up to the end take 18 full reads and one of 13, and records 0 to 16 take
// one more, 20 in all.
TEST(QuorvaRTrendPlan, CoversTheRingOnceOldestFirst)
{
    struct Case {
        int Pointer;
        QStringList First; // the first reads
        QString Last;
        int Reads;
    };
    // The pointers are chosen for their ends: with 17 the part after the wrap is exactly one full
    // read, with 1 it is a single record, and 336 is taken modulo 336, so the plan starts at
    // record 0 and never wraps.
    const Case cases[] = {
        { 17, { "00,03,29,EF,00,77" }, "00,03,29,78,00,77", 20 },
        { 1, { "00,03,29,7F,00,77" }, "00,03,29,78,00,07", 21 },
        { 336, { "00,03,29,78,00,77" }, "00,03,32,4D,00,5B", 20 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pointer);
        const QStringList plan = QuorvaR::TrendReadPlan(c.Pointer);
        // This has to stop the test on a mismatch, because first() and last() below must not be
        // called on an empty list.
        ASSERT_EQ(plan.size(), c.Reads);
        EXPECT_EQ(plan.first(), c.First.first());
        EXPECT_EQ(plan.last(), c.Last);
        // Every register of the ring once, in ring order from the oldest record.
        int next = 0x2978 + 7 * (c.Pointer % 336);
        int total = 0;
        for (const QString& read : plan) {
            const QStringList f = read.split(',');
            const int start = (f[2] + f[3]).toInt(nullptr, 16);
            // Address and count are sent as two hex bytes each, high byte first, so joining the
            // two fields gives the number: 29 and EF become 0x29EF.
            const int count = (f[4] + f[5]).toInt(nullptr, 16);
            // The wrap is only accepted exactly at the end of the ring. A read running past 0x32A8
            // would leave next beyond it, and the following start address would not match.
            if (next == 0x32A8)
                next = 0x2978;
            EXPECT_EQ(start, next) << read.toStdString();
            next = start + count;
            total += count;
        }
        // 336 x 7 registers. Together with the gapless starts checked in the loop, this total
        // shows that no record is left out or read twice.
        EXPECT_EQ(total, 2352);
    }
    EXPECT_EQ(QuorvaR::TrendReadPlan(17)[18], "00,03,32,4D,00,5B") << "records 323..335";
    EXPECT_EQ(QuorvaR::TrendReadPlan(1)[19], "00,03,32,54,00,54") << "records 330..335";
    // 336 is the highest pointer accepted; one above it gives no reads at all instead of being
    // wrapped into the ring.
    EXPECT_TRUE(QuorvaR::TrendReadPlan(337).isEmpty());
}

// The reason text is put together from bits. 0x0009 has bits 0 and 3 set, which are DI 1 going ON
// and DI 2 going OFF; in the second word bit n stands for alarm ID n + 1, so 0x8001 names IDs 1
// and 16.
TEST(QuorvaRWaveLog, ReasonsAndScaledSamples)
{
    EXPECT_EQ(QuorvaR::WaveReasonText(0x0009, 0, 1),
        "Trigger by DI 1 from OFF to ON; Trigger by DI 2 from ON to OFF; Manual trigger");
    EXPECT_EQ(QuorvaR::WaveReasonText(0, 0x8001, 0), "Trigger by Alarm ID 1; Trigger by Alarm ID 16");
    // The argument counts captures from 0, so 2 is the third row of the list. Twelve reads of 80
    // registers make 960 samples, 160 for each of six channels.
    const QStringList plan = QuorvaR::WaveReadPlan(2);
    ASSERT_EQ(plan.size(), 12);
    EXPECT_EQ(plan.first(), "00,03,1E,1E,00,50");
    EXPECT_EQ(plan.last(), "00,03,21,8E,00,50");
    FormatSettingsOverride neutral { FormatSettings() };
    // Position 0 is V A (a voltage); position 160 is I A.
    EXPECT_EQ(QuorvaR::WaveBlockText(0x168A, { static_cast<std::uint16_t>(-1000) }, 1, 1), ";-357.1");
    // The factor depends on the position within the capture: 1000 x 0.004343 for a current here,
    // against -1000 x 0.3571 for the voltage above. Every sample is written with a semicolon in
    // front, so blocks can be appended to each other.
    EXPECT_EQ(QuorvaR::WaveBlockText(0x168A + 160, { 1000 }, 1, 1), ";4.343");
}

// Drives the pages through the real device window: a test opens the device, shows a page by its
// path in the tree, and then clicks and reads the page's own widgets. Dialogs are answered through
// Asked, with the answer in place before the code that asks is run.
class QuorvaRLogPages : public QuorvaRWindowFixture {
protected:
    void Open() { OpenAndIdentify(4); }
    // Returns null when the tree has no such node or the page shown is of another type, so callers
    // have to assert the result before they use it.
    template <class Page> Page* Show(const QString& path)
    {
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(Win()->TreeViewData, path);
        EXPECT_TRUE(node) << path.toStdString();
        if (!node)
            return nullptr;
        // Selecting the node is what brings the page up; the queues are then emptied so that the
        // exchanges below serve the page's own reads.
        Win()->TreeViewData->setCurrentItem(node);
        Drain();
        // Twice round the page's cyclic reads.
        for (int k = 0; k < 12; ++k)
            Exchange();
        return dynamic_cast<Page*>(PageOnShow(*Form));
    }
    // An unreadable file gives the single line <missing>, so a comparison fails with a readable
    // text. Empty lines are dropped and do not count in the sizes or indexes the tests use.
    static QStringList Lines(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return { "<missing>" };
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        return QString::fromUtf8(bytes).split("\r\n", Qt::SkipEmptyParts);
    }

    // Each test gets its own folder, removed with the fixture, so no test finds a file saved by
    // another.
    QTemporaryDir Dir;
};

TEST_F(QuorvaRLogPages, AlarmAndSoeRowsWithTheirColours)
{
    Open();
    auto* alarm = Show<TFrameQR_Alarm>("Alarm Log");
    ASSERT_TRUE(alarm);
    const QTreeWidgetItem* first = alarm->List->topLevelItem(0);
    EXPECT_EQ(first->text(1), "2024-03-09 12:00:01");
    EXPECT_EQ(first->text(2), "250");
    EXPECT_EQ(first->text(3), "Volts AN");
    EXPECT_EQ(first->text(5), "AND Out");
    EXPECT_EQ(first->text(6), "3");
    // The colour of the status column follows the text: red for an Out row, green for the In row
    // below. The channel name stays blue.
    EXPECT_EQ(first->foreground(5).color(), QColor(255, 0, 0));
    EXPECT_EQ(first->foreground(3).color(), QColor(0, 0, 255));
    const QTreeWidgetItem* second = alarm->List->topLevelItem(1);
    EXPECT_EQ(second->text(5), "In");
    EXPECT_EQ(second->text(3), "Frequency");
    EXPECT_EQ(second->foreground(5).color(), QColor(0, 128, 0));

    // Saved without an extension under the CSV filter: ".csv" is put on, one line per row.
    Asked->AnswerFile(Dir.filePath("alarms"), 2);
    alarm->ButtonSave->click();
    const QStringList lines = Lines(Dir.filePath("alarms.csv"));
    // One header line and 16 log rows.
    ASSERT_EQ(lines.size(), 17) << lines.join(" | ").toStdString();
    EXPECT_EQ(lines[0], "No.,Time Stamp,ms,Alarm Channel,Value,Status,Limit ID");
    EXPECT_TRUE(lines[1].startsWith("1,2024-03-09 12:00:01,250,Volts AN,")) << lines[1].toStdString();

    auto* soe = Show<TFrameQR_SOE>("SOE Log");
    ASSERT_TRUE(soe);
    const QTreeWidgetItem* event = soe->List->topLevelItem(0);
    // The four input states are compared in one go, so a failure prints the whole row. ON is drawn
    // red and OFF green.
    const QStringList states = { event->text(3), event->text(4), event->text(5), event->text(6) };
    EXPECT_EQ(states, QStringList({ "ON", "OFF", "ON", "OFF" }));
    EXPECT_EQ(event->foreground(3).color(), QColor(255, 0, 0));
    EXPECT_EQ(event->foreground(4).color(), QColor(0, 128, 0));
    EXPECT_EQ(event->text(2), "125");
}

TEST_F(QuorvaRLogPages, MaxMinRowsAndTheirReset)
{
    Open();
    auto* page = Show<TFrameQR_MaxMin>("Max and Min > Current");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->List->topLevelItem(13)->text(0), "Frequency");
    EXPECT_FALSE(page->List->topLevelItem(24)->text(1).isEmpty()) << "the rows of the second block";
    EXPECT_EQ(page->List->topLevelItem(24)->text(4), "2024-03-08 10:24:00");
    // click() does nothing on a disabled button, so without this the check after answering No
    // would pass without the question ever being asked.
    ASSERT_TRUE(page->ButtonClearMaxMin->isEnabled());
    Asked->Answer(PromptAnswer::No);
    page->ButtonClearMaxMin->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonClearMaxMin->click();
    // Only Yes queues the reset: a write of one register (function 10 hex, address 0x1014, one
    // register, two bytes of data). Frames in the queue start with address 00; the device's own
    // address appears in the frames actually sent.
    EXPECT_EQ(Form->CommandQueue, QStringList { "00,10,10,14,00,01,02,00,0A" });
}

TEST_F(QuorvaRLogPages, TrendingLogIsRetrievedDrawnAndSaved)
{
    Open();
    auto* page = Show<TFrameQR_Trend>("Trending Log");
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->SmTrend1->isVisible());
    ASSERT_TRUE(page->ButtonReadTrend->isEnabled());
    page->ButtonReadTrend->click();
    // The button stays off during the retrieval, so a second one cannot be started while blocks of
    // the first are still coming in.
    EXPECT_FALSE(page->ButtonReadTrend->isEnabled());
    const QStringList sent = Drain();
    // The pointer (100), the newest record's time, 14 blocks of records 100..335, 6 of records 0..99.
    ASSERT_GE(sent.size(), 22);
    EXPECT_EQ(sent[0], "05,03,10,7B,00,01");
    EXPECT_EQ(sent[1], "05,03,29,72,00,06");
    EXPECT_EQ(sent[2], "05,03,2C,34,00,77");
    EXPECT_EQ(Form->TrendPendingReads, 0);
    EXPECT_TRUE(page->ButtonSaveTrend->isEnabled());
    // isHidden() looks at the chart alone, while isVisible() would also need all its parents to be
    // on screen, and the window is shown only further down.
    EXPECT_FALSE(page->SmTrend1->isHidden());
    EXPECT_EQ(page->LabelTrendCaption->text(), "Trending Graph  [Logging data interval is 15 minutes]");
    // Sample 335 is the newest record (99): V A = 2399 x PT ratio 1 / 10.
    EXPECT_DOUBLE_EQ(page->SmTrend1->ChannelValues[0][335], 239.9);
    EXPECT_DOUBLE_EQ(page->SmTrend1->ChannelValues[0][0], 240.0) << "record 100 is the oldest";
    // Caption and chart stand right under the buttons, also in a window taller than they need.
    Form->DeviceForm()->resize(1000, 1400);
    Form->DeviceForm()->show();
    // Layout changes arrive as posted events and one pass can post further ones, so the geometry
    // is read only after several passes.
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();
    const QWidget* buttons = page->findChild<QWidget*>("Panel49");
    ASSERT_TRUE(buttons);
    // Makes sure the page has at least 300 pixels to spare; in a tight page the two small gaps
    // checked next would prove nothing about where the spare height goes.
    ASSERT_GT(page->height(), buttons->height() + page->LabelTrendCaption->height() + page->SmTrend1->height() + 300);
    EXPECT_LT(page->LabelTrendCaption->y() - buttons->geometry().bottom(), 12);
    EXPECT_LT(page->SmTrend1->y() - page->LabelTrendCaption->geometry().bottom(), 12);

    Asked->AnswerFile(Dir.filePath("trend.TXT"), 2);
    page->ButtonSaveTrend->click();
    const QStringList lines = Lines(Dir.filePath("trend.TXT"));
    ASSERT_EQ(lines.size(), 6 + 336);
    EXPECT_EQ(lines[0], "Data from Logrift V2.x");
    EXPECT_EQ(lines[1], "'" + QString(72, '-'));
    EXPECT_EQ(lines[2], "Time of the newest trending record: 2024-03-09 13:30:00");
    EXPECT_EQ(lines[3], "Logging data interval is 15 minutes");
    EXPECT_EQ(lines[5], "No.\tFreq\tVolts A\tVolts B\tVolts C\tI A\tI B\tI C");
    // Record 100: frequency 5000 / 100, voltages x 1 / 10, currents x CT ratio 40 / 1000.
    EXPECT_EQ(lines[6], "0\t50\t240\t241\t242\t8\t8.4\t8.8");
    // The last line is the newest record, 99: 5009 / 100 and 2399 / 10. The file thus runs from
    // oldest to newest, like the chart.
    EXPECT_TRUE(lines[341].startsWith("335\t50.09\t239.9\t")) << lines[341].toStdString();
}

TEST_F(QuorvaRLogPages, ALostTrendingBlockEndsTheRetrievalWithAMessage)
{
    Open();
    auto* page = Show<TFrameQR_Trend>("Trending Log");
    ASSERT_TRUE(page);
    // With the pointer at 100, address 0x2978 starts the block of records 0 to 16, so the 14
    // blocks before it arrive and the retrieval fails midway. The fault lasts for four sends,
    // which uses up the repeats of this read.
    Sim.AddFault({ .Kind = SimFault::NoReply, .Address = 0x2978, .Times = 4 });
    page->ButtonReadTrend->click();
    // The message comes up while the queue is being worked off, so the answer must be ready before
    // Drain().
    Asked->Answer(PromptAnswer::Ok);
    Drain();
    ASSERT_FALSE(Asked->Asked().isEmpty());
    EXPECT_EQ(Asked->Asked().last().Text, "Failed to retrieve Trending Log");
    EXPECT_EQ(Form->TrendPendingReads, 0);
    EXPECT_TRUE(page->ButtonReadTrend->isEnabled());
    EXPECT_FALSE(page->ButtonSaveTrend->isEnabled());
    // A block arriving now belongs to no retrieval.
    Feed(0x2978, QVector<std::uint16_t>(7, 1));
    // The count must stay at 0; if a stray block lowered it, the next retrieval would start from a
    // wrong number of open reads.
    EXPECT_EQ(Form->TrendPendingReads, 0);

    // A lost pointer read plans nothing and fails the same way.
    Sim.AddFault({ .Kind = SimFault::NoReply, .Address = 0x107B, .Times = 4 });
    page->ButtonReadTrend->click();
    Asked->Answer(PromptAnswer::Ok);
    Drain();
    EXPECT_EQ(Asked->Asked().last().Text, "Failed to retrieve Trending Log");
    EXPECT_TRUE(page->ButtonReadTrend->isEnabled());
    // The faults have to go first, so that in the last case the pointer read is answered and only
    // its value is at fault.
    Sim.ClearFaults();

    // A pointer outside the ring plans nothing and fails the same way.
    Sim.SetHolding(5, 0x107B, 400);
    page->ButtonReadTrend->click();
    Asked->Answer(PromptAnswer::Ok);
    Drain();
    EXPECT_EQ(Asked->Asked().last().Text, "Failed to retrieve Trending Log");
    EXPECT_TRUE(page->ButtonReadTrend->isEnabled());
}

// Capture Waveform stands at the right of the list of captures, in sight in a wide window and a narrower one.
TEST_F(QuorvaRLogPages, CaptureWaveformStandsByTheList)
{
    Open();
    auto* page = Show<TFrameQR_Wave>("Waveform Log");
    ASSERT_TRUE(page);
    QWidget* window = page->window();
    // The button must keep its place at each width, so the same window is resized rather than
    // opened anew.
    for (const QSize size : { QSize(1600, 1000), QSize(1400, 900), QSize(1280, 800) }) {
        window->resize(size);
        window->show();
        for (int k = 0; k < 3; ++k)
            QCoreApplication::processEvents();
        // Both rectangles are mapped to the window, because positions relative to different
        // parents could not be compared.
        const QRect button(page->ButtonRecCurWave->mapTo(window, QPoint()), page->ButtonRecCurWave->size());
        const QRect list(page->ListViewWave->mapTo(window, QPoint()), page->ListViewWave->size());
        EXPECT_LE(button.left() - list.right(), 40) << size.width() << ": button at " << button.left();
        EXPECT_LE(button.top() - list.bottom(), 40) << size.width() << ": button at " << button.top();
        EXPECT_TRUE(window->rect().contains(button)) << size.width() << ": button at " << button.left();
    }
}

// The row is fixed when the retrieval starts. Samples are kept as text in column 4 of that row,
// and chart and Save button depend on whether the row now selected has any.
TEST_F(QuorvaRLogPages, AWaveformLandsInTheRowItWasRetrievedFor)
{
    Open();
    auto* page = Show<TFrameQR_Wave>("Waveform Log");
    ASSERT_TRUE(page);
    QTreeWidgetItem* third = page->ListViewWave->topLevelItem(2);
    EXPECT_EQ(third->text(1), "2024-03-09 09:02:00");
    EXPECT_EQ(third->text(2), "200");
    EXPECT_EQ(third->text(3), "Trigger by DI 1 from OFF to ON; Trigger by DI 2 from ON to OFF; Manual trigger");
    EXPECT_EQ(page->ListViewWave->topLevelItem(1)->text(3), "Trigger by Alarm ID 1; Trigger by Alarm ID 2");

    page->ListViewWave->setCurrentItem(third);
    page->ButtonReadWave->click();
    // Looked at before Drain(), while the reads are still waiting in the queue.
    EXPECT_EQ(Form->CommandQueue.first(), "00,03,1E,1E,00,50");
    // Another row is chosen while the samples come in.
    page->ListViewWave->setCurrentItem(page->ListViewWave->topLevelItem(0));
    Drain();
    EXPECT_EQ(Form->WavePendingReads, 0);
    EXPECT_TRUE(page->ListViewWave->topLevelItem(0)->text(4).isEmpty());
    const QStringList samples = third->text(4).split(';');
    // 6 channels x 160 samples. The count also shows that the semicolon written before the first
    // sample is not kept, as it would add an empty field.
    ASSERT_EQ(samples.size(), 960);
    EXPECT_EQ(samples[0], "-28.6") << "-80 x 0.3571";
    // The selected row has no samples, so nothing may be drawn although a retrieval has just
    // ended. isVisibleTo(page) gives the chart's own state even while the window is not on screen.
    EXPECT_FALSE(page->SmAlarmTrend1->isVisibleTo(page));
    EXPECT_FALSE(page->ButtonSaveWave->isEnabled());

    page->ListViewWave->setCurrentItem(third);
    EXPECT_TRUE(page->SmAlarmTrend1->isVisibleTo(page));
    EXPECT_TRUE(page->ButtonSaveWave->isEnabled());
    EXPECT_TRUE(page->LabelWaveCaption->text().startsWith("Waveform Graph  [2024-03-09 09:02:00.200 Trigger by DI 1"));

    Asked->AnswerFile(Dir.filePath("wave"), 2);
    page->ButtonSaveWave->click();
    const QStringList lines = Lines(Dir.filePath("wave.csv"));
    // Six lines of heading and one line per sampling point. The points are numbered from -80 to
    // 79, and each line holds the six channels side by side, voltages first.
    ASSERT_EQ(lines.size(), 6 + 160);
    EXPECT_EQ(lines[2], "Time of capturing waveform: 2024-03-09 09:02:00.200");
    EXPECT_EQ(lines[5], "No.,Volts A,Volts B,Volts C,I A,I B,I C");
    EXPECT_TRUE(lines[6].startsWith("-80,-28.6,-28.6,-28.6,")) << lines[6].toStdString();
    EXPECT_TRUE(lines.last().startsWith("79,")) << lines.last().toStdString();
}

} // namespace
