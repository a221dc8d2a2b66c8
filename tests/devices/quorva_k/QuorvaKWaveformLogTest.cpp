// The waveform log page against the simulated meter in its three layouts: listing, retrieval,
// Stop, the chart, saving; and the reason texts and sample scaling on their own.

#include "QuorvaKWindowFixture.h"

#include "SmTrend.h"
#include "frmQKF_Waveform.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Each digital input takes two bits of its group's word: 1 is OFF to ON, 2 is ON to OFF. The
// causes found are joined with "; " in the order of their words.
TEST(QuorvaKWaveform, ReasonTexts)
{
    std::uint16_t h[14] = {};
    // 0x0009 is binary 1001: the lowest pair holds 1, so DI 111 went on, and the next pair holds
    // 2, so DI 112 went off.
    h[8] = 0x0009;
    EXPECT_EQ(QuorvaKWaveReasonText(h, TQuorvaKWaveGeneration::G2),
        "Trigger by DI 111 from OFF to ON; Trigger by DI 112 from ON to OFF");
    // 5 is binary 101, so the first and third phases are named, giving "A/C".
    h[11] = 5;
    EXPECT_EQ(QuorvaKWaveReasonText(h, TQuorvaKWaveGeneration::G2),
        "Trigger by DI 111 from OFF to ON; Trigger by DI 112 from ON to OFF; Trigger by Voltage Sag (A/C)");
    std::uint16_t g1[14] = {};
    g1[7] = 1;
    // 2 << 6 is 0x0080: the fourth input of the group, with the ON to OFF value.
    g1[9] = 0x0080; // DI 214 on to off
    g1[10] = 0x0001; // DI 311 off to on
    g1[12] = 1;
    g1[13] = 2; // not "triggered" below "3.01"
    EXPECT_EQ(QuorvaKWaveReasonText(g1, TQuorvaKWaveGeneration::G1),
        "Manual trigger; Trigger by DI 214 from ON to OFF; Trigger by DI 311 from OFF to ON; Trigger by Voltage Swell");
}

TEST(QuorvaKWaveform, SampleScaling)
{
    TQuorvaKWaveformLogState state;
    TQuorvaKWaveScaling s;
    s.Firmware = "3.10";
    const auto g2 = TQuorvaKWaveGeneration::G2;
    EXPECT_EQ(QuorvaKWaveSampleText(g2, s, state, 1, -100), "-2.7");
    EXPECT_EQ(QuorvaKWaveSampleText(g2, s, state, 4, 1683), "1");
    EXPECT_EQ(QuorvaKWaveSampleText(g2, s, state, 12, 1683), "0");
    s.Firmware = "3.20";
    EXPECT_EQ(QuorvaKWaveSampleText(g2, s, state, 0, 3625), "100");
    s.CurrentInputFlags[1] = true;
    s.Firmware = "3.21";
    EXPECT_DOUBLE_EQ(QuorvaKWaveKI(s), 20291.1);
    // Starting again from defaults drops the firmware text and the input flag set above, so
    // neither can affect the next factor.
    s = TQuorvaKWaveScaling {};
    s.CurrentInputType = 200;
    s.Ct2Raw = 80;
    EXPECT_DOUBLE_EQ(QuorvaKWaveKI(s), 7414.289);
    // The ratio stays at 2 for the remaining checks, so the G3 results below include it.
    s.PtRatio = 2;
    EXPECT_EQ(QuorvaKWaveSampleText(TQuorvaKWaveGeneration::G1, s, state, 6, 100), "84.1");
    EXPECT_EQ(QuorvaKWaveSampleText(TQuorvaKWaveGeneration::G1, s, state, 3, -1), "-0.015");
    state.VoltageCoefficient = 0.03;
    // 1000 steps x 0.03 x PT ratio 2 = 60.
    EXPECT_EQ(QuorvaKWaveSampleText(TQuorvaKWaveGeneration::G3, s, state, 2, 1000), "60");
    // A rounded -0.02 is written as 0, not "-0".
    state.VoltageCoefficient = 0.01;
    // -1 x 0.01 x 2 = -0.02, which rounds to zero and must lose its sign.
    EXPECT_EQ(QuorvaKWaveSampleText(TQuorvaKWaveGeneration::G3, s, state, 2, -1), "0");
}

class QuorvaKWaveformLog : public QuorvaKWindowFixture {
protected:
    // The captures go into the meter before the page is selected, so its first listing finds them.
    // Sent is cleared last: the request counts in the tests then leave out identification and the
    // opening of the window. Returns null if another page is on show.
    TFrameQKF_Waveform* Open(int model, const char* profile, int captures)
    {
        CreateWindowed(model, QString::fromLatin1(profile));
        Start();
        TQuorvaKProfile::SetCaptures(Sim, 5, captures);
        Select(Win()->TreeViewData, "Waveform Log");
        Sent.clear();
        return qobject_cast<TFrameQKF_Waveform*>(Win()->PageFrame);
    }
    // Column 4 holds a whole capture as one text with semicolons between the samples. Skipping
    // empty parts keeps a trailing separator from counting as a sample, and an empty cell gives an
    // empty list.
    QStringList Sample(const TFrameQKF_Waveform* page, int row) const
    {
        return page->ListViewWave->topLevelItem(row)->text(4).split(';', Qt::SkipEmptyParts);
    }
    // The row must exist, because topLevelItem() returns null past the end. Where rows appear only
    // as records are listed, the tests check topLevelItemCount() before calling this.
    static QString Cell(const TFrameQKF_Waveform* page, int row, int column)
    {
        return page->ListViewWave->topLevelItem(row)->text(column);
    }
    int Count(const QString& request) const { return static_cast<int>(Sent.count(request)); }
};

// In this layout the list has its eight rows from the start, and a retrieval is one record select,
// one header read and 48 sample reads.
TEST_F(QuorvaKWaveformLog, G1ListsRetrievesAndClears)
{
    TFrameQKF_Waveform* page = Open(3, "KV:2.90", 3);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->ButtonStop->isVisibleTo(page));
    EXPECT_EQ(page->SmAlarmTrend1->SampleCount, 512);
    ASSERT_TRUE(ExchangeUntil([&] { return Cell(page, 2, 1) == "2024-01-17 08:03:00"; }));
    EXPECT_EQ(Label("LabelWavePointer")->text(), "3");
    EXPECT_EQ(Cell(page, 2, 3), "Manual trigger");
    EXPECT_EQ(Cell(page, 1, 3), "Trigger by Voltage Sag");
    // Only three of the eight rows have a record, so the fourth has no time.
    EXPECT_EQ(Cell(page, 3, 1), "");
    EXPECT_EQ(page->ListViewWave->topLevelItemCount(), 8);

    page->ListViewWave->setCurrentItem(page->ListViewWave->topLevelItem(2));
    Drain();
    // Clearing after Drain() makes Sent[0] the first request of the retrieval itself.
    Sent.clear();
    page->ButtonReadWave->click();
    EXPECT_FALSE(page->ButtonReadWave->isEnabled());
    // The read button is disabled for as long as the retrieval runs, so its return marks the end.
    // The limit of 60 leaves some room above the 50 requests needed.
    ASSERT_TRUE(ExchangeUntil([&] { return page->ButtonReadWave->isEnabled(); }, 60));
    ASSERT_GE(Sent.size(), 50);
    // Row 2 is record 3, and writing 3 to 801F selects it. This must precede the reads, which
    // carry no record number of their own.
    EXPECT_EQ(Sent[0], "05,10,80,1F,00,01,02,00,03");
    EXPECT_EQ(Sent[1], "05,03,80,1E,00,12");
    EXPECT_EQ(Sent[2], "05,03,80,30,00,40");
    // Sent[2] to Sent[49] are 48 reads of 64 words. The last starts at 8030 + 47 x 40 (hex) =
    // 8BF0, and 48 x 64 gives the 3072 samples, 512 for each of six channels.
    EXPECT_EQ(Sent[49], "05,03,8B,F0,00,40");
    EXPECT_EQ(Sample(page, 2).size(), 3072);
    EXPECT_TRUE(page->ButtonSaveWave->isEnabled());
    EXPECT_TRUE(page->SmAlarmTrend1->isVisibleTo(page));
    EXPECT_TRUE(
        page->findChild<QLabel*>("LabelWaveCaption")->text().startsWith("Waveform Graph  [2024-01-17 08:03:00.30 "));

    // Clear Log: the rows keep their captions and lose the rest.
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonClearLog->click();
    // Both an early row's time and the retrieved row's samples must go, so the wait covers the
    // listing and the stored capture.
    ASSERT_TRUE(ExchangeUntil([&] { return Cell(page, 0, 1).isEmpty() && Cell(page, 2, 4).isEmpty(); }));
    EXPECT_EQ(Sim.Holding(5, 0x801E), 0);
    EXPECT_EQ(Cell(page, 2, 0), "3");
    EXPECT_EQ(Label("LabelWavePointer")->text(), "0");
}

TEST_F(QuorvaKWaveformLog, AG1SampleReadGivenUpEndsTheRetrievalWithAMessage)
{
    TFrameQKF_Waveform* page = Open(3, "KV:2.90", 3);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ExchangeUntil([&] { return Cell(page, 2, 1) == "2024-01-17 08:03:00"; }));
    page->ListViewWave->setCurrentItem(page->ListViewWave->topLevelItem(2));
    Drain();
    // The meter stops answering one of the sample blocks.
    SimFault fault;
    fault.Kind = SimFault::NoReply;
    // 8330 is 8030 + 12 x 40 (hex), so twelve blocks arrive before the fault and there is a
    // partial capture to throw away.
    fault.Address = 0x8330;
    // With -1 the fault does not wear off, so the retries fail too; it lasts until ClearFaults().
    fault.Times = -1;
    Sim.AddFault(fault);
    page->ButtonReadWave->click();
    ASSERT_FALSE(page->ButtonReadWave->isEnabled());
    Sent.clear();
    // The message comes up during the exchanges below, so its answer has to be waiting by then.
    Asked->Answer(PromptAnswer::Ok);
    ASSERT_TRUE(ExchangeUntil([&] { return page->ButtonReadWave->isEnabled(); }, 60));
    EXPECT_EQ(Asked->Asked().value(0).Caption, "Error");
    EXPECT_EQ(Asked->Asked().value(0).Text, "The meter did not answer a part of the waveform. Retrieval stopped.");
    // The counter and the collected text must both be reset. Left as they were, the next retrieval
    // would add its samples to those of the broken one.
    EXPECT_EQ(Form->WaveformLogState.WindowsLeft, 0);
    EXPECT_TRUE(Form->WaveformLogState.SampleText.isEmpty());
    EXPECT_EQ(Cell(page, 2, 4), "") << "no partial capture is kept";
    EXPECT_FALSE(page->ButtonSaveWave->isEnabled());
    // The sample reads behind the given-up one are not sent any more.
    Drain();
    EXPECT_FALSE(Sent.contains("05,03,8B,F0,00,40"));

    // The next retrieval starts afresh and completes.
    Sim.ClearFaults();
    page->ButtonReadWave->click();
    ASSERT_TRUE(ExchangeUntil([&] { return page->ButtonReadWave->isEnabled(); }, 60));
    EXPECT_EQ(Sample(page, 2).size(), 3072);
}

TEST_F(QuorvaKWaveformLog, G1AsksOnlyForRecordsThatHaveARow)
{
    TFrameQKF_Waveform* page = Open(3, "KV:2.90", 0);
    ASSERT_TRUE(page);
    // The meter now claims 60000 records while the page has eight rows, so the pointer must not be
    // used unchecked as the number of records to ask for.
    Sim.SetHolding(5, 0x801E, std::uint16_t { 60000 });
    ASSERT_TRUE(ExchangeUntil([&] { return Label("LabelWavePointer")->text() == "60000"; }));
    Drain(40);
    // The prefix matches a select of whatever record number, so asking for a ninth record or
    // asking twice for one would raise the count above 8.
    int selects = 0;
    for (const QString& s : Sent)
        selects += s.startsWith("05,10,80,1F,") ? 1 : 0;
    EXPECT_EQ(selects, 8);
    EXPECT_EQ(Sent.count("05,10,80,1F,00,01,02,00,08"), 1);
}

// Here rows are created as records are listed, and records are reached through a window at 8E00: a
// write chooses what it shows, and reads of 68 words fetch it.
TEST_F(QuorvaKWaveformLog, G2ListsInDirectoryWindowsAndSavesARecord)
{
    TFrameQKF_Waveform* page = Open(3, "KV:3.05", 5);
    ASSERT_TRUE(page);
    const bool listed = ExchangeUntil([&] { return page->ListViewWave->topLevelItemCount() == 5; });
    ASSERT_TRUE(listed) << Sent.join(" | ").toStdString();
    Drain();
    EXPECT_EQ(Count("05,10,8E,00,00,02,04,00,01,00,00"), 1);
    // Two window reads are enough for the five records, although WindowTotal stands at 8; Drain()
    // has run, so no further read is pending.
    EXPECT_EQ(Count("05,03,8E,00,00,44"), 2);
    EXPECT_EQ(Form->WaveformLogState.WindowTotal, 8);
    EXPECT_EQ(Cell(page, 4, 0), "5");
    EXPECT_EQ(Cell(page, 1, 3), "Trigger by Voltage Sag (A/C)");
    EXPECT_EQ(Cell(page, 0, 3), "Trigger by DI 111 from OFF to ON; Trigger by DI 112 from ON to OFF");

    page->ListViewWave->setCurrentItem(page->ListViewWave->topLevelItem(3));
    // Selecting a row does not enable the button at once, so exchanges are run until it is.
    ASSERT_TRUE(ExchangeUntil([&] { return page->ButtonReadWave->isEnabled(); }));
    page->ButtonReadWave->click();
    EXPECT_TRUE(page->ButtonStop->isEnabled());
    EXPECT_TRUE(page->ProgressBar1->isVisibleTo(page));
    ASSERT_TRUE(ExchangeUntil([&] { return !Form->WaveformLogState.Retrieving; }, 200));
    // Six channels of 1280 samples make 7680, which is why the saved file below has 1280 data
    // lines with six values each.
    EXPECT_EQ(Sample(page, 3).size(), 7680);
    EXPECT_FALSE(page->ProgressBar1->isVisibleTo(page));
    EXPECT_TRUE(page->ButtonSaveWave->isEnabled());

    QTemporaryDir dir;
    // The second filter is chosen with a name ending in .dat, which is no known type here, so
    // ".csv" is added to the name.
    Asked->AnswerFile(dir.filePath("wave.dat"), 2);
    page->ButtonSaveWave->click();
    // The page's save dialog opens in the working folder.
    ASSERT_FALSE(Asked->Asked().isEmpty());
    EXPECT_EQ(Asked->Asked().last().Folder, ".");
    QFile csv(dir.filePath("wave.dat.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(csv.readAll()).split("\r\n");
    // The split leaves an empty piece after the final line break. Removing it makes last() the
    // last sample line.
    lines.removeAll(QString());
    ASSERT_EQ(lines.size(), 4 + 1280);
    EXPECT_EQ(lines[0], "Time of capturing waveform: 2024-01-17 08:04:00.40");
    EXPECT_EQ(
        lines[1], "Reason of capturing waveform: Trigger by DI 111 from OFF to ON; Trigger by DI 112 from ON to OFF");
    EXPECT_EQ(lines[2], "'" + QString(72, '-'));
    EXPECT_EQ(lines[3], "No.,Volts A,Volts B,Volts C,I A,I B,I C");
    // The numbers run from -640 to 639, which is 1280 lines with 0 at the trigger.
    EXPECT_TRUE(lines[4].startsWith("-640,"));
    EXPECT_TRUE(lines.last().startsWith("639,"));

    // The filter is the same as before, but the typed ending decides: the name is kept, the
    // columns are separated by tabs, and upper case is recognised.
    Asked->AnswerFile(dir.filePath("wave.TXT"), 2);
    page->ButtonSaveWave->click();
    QFile text(dir.filePath("wave.TXT"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().contains("No.\tVolts A\tVolts B"));
}

TEST_F(QuorvaKWaveformLog, G3With128PointsStopAndErasing)
{
    TFrameQKF_Waveform* page = Open(4, "KZ:1.01", 2);
    ASSERT_TRUE(page);
    Sim.SetHolding(5, 0x800A, std::uint16_t { 1 });
    // The form's copy is set together with the meter's register, so that the page and the meter
    // agree on 128 points without a settings read.
    Form->WaveformSettings.WaveSamplingType = 1;
    ASSERT_TRUE(ExchangeUntil([&] { return page->ListViewWave->topLevelItemCount() == 2 && Cell(page, 1, 1) != ""; }));
    page->ListViewWave->setCurrentItem(page->ListViewWave->topLevelItem(1));
    ASSERT_TRUE(ExchangeUntil([&] { return page->ButtonReadWave->isEnabled(); }));
    int progress = 0;
    // The signal fires at each change, so the variable ends up with the last value the bar took.
    QObject::connect(page->ProgressBar1, &QProgressBar::valueChanged, [&progress](int v) { progress = v; });
    page->ButtonReadWave->click();
    EXPECT_EQ(page->SmAlarmTrend1->SampleCount, 2560);
    Sent.clear();
    ASSERT_TRUE(ExchangeUntil([&] { return !Form->WaveformLogState.Retrieving; }, 400));
    // 15360 samples are 240 windows of 64, and the retrieval takes one window read more.
    EXPECT_EQ(Count("05,03,8F,00,00,44"), 241) << Sent.join(" | ").toStdString();
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(Sample(page, 1).size(), 15360);
    EXPECT_EQ(Cell(page, 1, 5), "50");
    // 1000 x sin at the trigger of Va with 0.03 V per step.
    EXPECT_EQ(Sample(page, 1)[6 * 1280], "0");

    // Stop: the next window ends it and the row keeps no samples.
    page->ButtonReadWave->setEnabled(true);
    page->ButtonReadWave->click();
    // A few exchanges put the retrieval under way, so that Stop interrupts it in the middle.
    for (int k = 0; k < 6; ++k)
        Exchange();
    page->ButtonStop->click();
    ASSERT_TRUE(ExchangeUntil([&] { return !Form->WaveformLogState.Retrieving; }, 5));
    EXPECT_TRUE(Cell(page, 1, 4).isEmpty());
    EXPECT_FALSE(page->ButtonStop->isEnabled());

    // A window reporting the memory being erased ends a retrieval and shows it.
    page->ButtonReadWave->setEnabled(true);
    page->ButtonReadWave->click();
    // The hook acts on reads of the whole window and changes the status word only once 8F01 is 3.
    // The retrieval is therefore already running when the erasing is reported.
    const int erase = Sim.AddReadHook(SimBank::Holding, 0x8F00, 68, [this](int unit, int, int) {
        if (Sim.Holding(unit, 0x8F01) == 3)
            Sim.SetHolding(unit, 0x8F02, std::uint16_t { 170 });
    });
    ASSERT_TRUE(ExchangeUntil([&] { return !Form->WaveformLogState.Retrieving; }, 10));
    Sim.RemoveReadHook(erase);
    // The record count stays in the label and the note is added behind it.
    EXPECT_EQ(Label("LabelWavePointer")->text(), "2 (Memory is being erased)");
    EXPECT_TRUE(Cell(page, 1, 4).isEmpty());
}

TEST_F(QuorvaKWaveformLog, AGivenUpWindowRestartsWithFreshSamples)
{
    TFrameQKF_Waveform* page = Open(3, "KV:3.05", 1);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ExchangeUntil([&] { return page->ListViewWave->topLevelItemCount() == 1 && Cell(page, 0, 1) != ""; }));
    page->ListViewWave->setCurrentItem(page->ListViewWave->topLevelItem(0));
    ASSERT_TRUE(ExchangeUntil([&] { return page->ButtonReadWave->isEnabled(); }));
    page->ButtonReadWave->click();
    // Twenty windows are let through first, so that samples already collected would show up in the
    // result if the restart kept them.
    ASSERT_TRUE(ExchangeUntil([&] { return Form->WaveformLogState.WindowsDone == 20; }, 40));
    // The meter stops answering the window reads until the retry rules give one up.
    SimFault fault;
    fault.Kind = SimFault::NoReply;
    fault.Address = 0x8E00;
    fault.Times = -1;
    Sim.AddFault(fault);
    // This two-word read follows when the window read has been given up, so seeing it tells that
    // the retries are used up and the fault can be lifted.
    ASSERT_TRUE(ExchangeUntil([&] { return Sent.last() == "05,03,8E,02,00,02"; }, 20));
    Sim.ClearFaults();
    ASSERT_TRUE(ExchangeUntil([&] { return !Form->WaveformLogState.Retrieving; }, 300));
    // One select starts the retrieval and the second restarts it from the first window.
    EXPECT_EQ(Sent.count("05,10,8E,00,00,02,04,00,01,00,01"), 2);
    const QStringList samples = Sample(page, 0);
    ASSERT_EQ(samples.size(), 7680);
    // The first sample window is Va from its start again, not a continuation.
    TQuorvaKWaveformLogState fresh;
    TQuorvaKWaveScaling s;
    s.Firmware = "3.05";
    s.PtRatio = Form->PtRatio;
    // The expected texts come from the same scaling function with an unused state, so this checks
    // which raw samples were stored and not how they are scaled.
    EXPECT_EQ(samples[0], QuorvaKWaveSampleText(TQuorvaKWaveGeneration::G2, s, fresh, 0, 0));
    EXPECT_EQ(samples[16], QuorvaKWaveSampleText(TQuorvaKWaveGeneration::G2, s, fresh, 0, 8000));
}

} // namespace
