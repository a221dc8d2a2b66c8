// The record-log read of a Ferix 640, window by window, against the simulated meter's record log.

#include "Ferix600FormFixture.h"
#include "ListExport.h"
#include "cstFerix600.h"
#include "frmFR64_DataLog.h"
#include "glbFerix600DataLog.h"
#include "glbFerix600Reads.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class Ferix600DataLog : public Ferix600FormFixture {
protected:
    void SetUp() override
    {
        Ferix600FormFixture::SetUp();
        Meter = TFerix600Profile::FromModelText(QStringLiteral("643:2.20:L"));
        Create(1, fpDataLog);
        Form->FirmwareVersion = QStringLiteral("2.20");
        ASSERT_TRUE(Log);
        // One channel: 5 words a record, 24 records a window.
        SetFerix600LogChannels(Sim, 5, { 0x0200 });
        ASSERT_TRUE(Window());
        Window()->OnRegisters = [this](std::uint16_t start, const QList<std::uint16_t>& words) {
            if (!Form->DataLogReading)
                return;
            if (start == 0x0500 && words.size() == 37) {
                QString refusal;
                Columns = Form->DataLogColumnsReceived(refusal);
                if (!refusal.isEmpty())
                    Messages += refusal;
            } else if (start == 0x0600 && words.size() == 124) {
                ++Windows;
                const TFormFerix600Form::TDataLogStep step = Form->DataLogWindowReceived(words);
                Rows += step.Rows;
                if (!step.Message.isEmpty())
                    Messages += step.Message;
                if (!step.Description.isEmpty())
                    Description = step.Description;
                if (step.Percent >= 0)
                    Percent = step.Percent;
            }
        };
    }

    // The status block, as the page's cyclic read brings it.
    void ReadStatus()
    {
        Form->CommandQueue += QString::fromLatin1(DataLogStatusRead);
        Drain();
    }

    // Starts a read and exchanges until it ends (at most `limit` exchanges).
    void Read(int mode, std::int64_t start, int limit = 2000)
    {
        ReadStatus();
        QString refusal;
        ASSERT_TRUE(Form->StartDataLogRead(mode, start, refusal)) << refusal.toStdString();
        while (limit-- > 0 && Form->DataLogReading)
            Exchange();
        ASSERT_FALSE(Form->DataLogReading) << "the read did not end";
    }

    // A request as sent to the meter at address 5.
    static QString At5(const QString& request) { return QStringLiteral("05") + request.mid(2); }
    int WindowReads() const { return static_cast<int>(Sent.count(At5(QString::fromLatin1(DataLogWindowRead)))); }

    QStringList Columns;
    QList<QStringList> Rows;
    QStringList Messages;
    QString Description;
    int Percent = -1;
    int Windows = 0;
};

TEST_F(Ferix600DataLog, ThousandRecordsFromRecordOne)
{
    Log->Last = 2000; // the last window holds 24 records, 16 of them wanted
    Read(1, 1);
    EXPECT_EQ(Columns, (QStringList { "Record Number", "Time", "Voltage (V)" }));
    EXPECT_EQ(WindowReads(), 42);
    ASSERT_EQ(Rows.size(), 1000);
    EXPECT_EQ(Rows.first(), (QStringList { "1", "2024-03-05 10:30:00", "1.50" }));
    EXPECT_EQ(Rows.last().value(0), "1000");
    for (int r = 0; r < Rows.size(); ++r)
        ASSERT_EQ(Rows[r].value(0).toInt(), r + 1);
    EXPECT_EQ(Description, "(1~1000)");
    EXPECT_EQ(Percent, 100);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A channel the program does not name keeps its place: a column titled by its register, empty, and
// every other value under its own channel, in the rows and in the saved file, one row per record.
TEST_F(Ferix600DataLog, AnUnnamedChannelKeepsEveryValueUnderItsOwnItem)
{
    const struct {
        QVector<std::uint16_t> Channels;
        QStringList Titles;
    } cases[] = {
        { { 0x0200, 0x0210, 0x0300 }, { "Record Number", "Time", "Voltage (V)", "0210", "E_imp (kWh)" } },
        { { 0x0210, 0x0300, 0x0200 }, { "Record Number", "Time", "0210", "E_imp (kWh)", "Voltage (V)" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Titles.join(',').toStdString());
        SetFerix600LogChannels(Sim, 5, c.Channels);
        Columns.clear();
        Rows.clear();
        Log->Last = 30;
        Read(0, 1);
        EXPECT_EQ(Columns, c.Titles);
        ASSERT_EQ(Rows.size(), 30);
        for (int r = 0; r < 30; ++r) {
            const int number = r + 1;
            QStringList expected { QString::number(number),
                QDateTime(QDate(2024, 3, 5), QTime(10, 30)).addSecs(r * 60 * 15).toString("yyyy-MM-dd HH:mm:ss") };
            for (std::uint16_t reg : c.Channels)
                expected += reg == 0x0200 ? QString::number(number + 0.5, 'f', 2)
                    : reg == 0x0300       ? QString::number(number) + QStringLiteral(".00")
                                          : QString();
            EXPECT_EQ(Rows[r], expected);
        }
        // Saved as the page saves its grid.
        TFerix600DataLogRecords records;
        records.Reset(Columns);
        records.Append(Rows);
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("records.csv"));
        ASSERT_TRUE(ListExport::ExportGrid(ListExport::ExportKind::Csv, records.ExportRows(true), csv));
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 32);
        EXPECT_EQ(lines[0], c.Titles.join(','));
        for (int r = 0; r < 30; ++r)
            EXPECT_EQ(lines[r + 1], Rows[r].join(','));
    }
}

TEST_F(Ferix600DataLog, NewestFiftyOfThirtyStartsAtOne)
{
    Log->Last = 30;
    Read(0, 999);
    EXPECT_EQ(Form->ReadStartRecord, 1);
    ASSERT_EQ(Rows.size(), 30);
    EXPECT_EQ(Rows.last().value(0), "30");
    EXPECT_EQ(Percent, 100);
    EXPECT_EQ(Description, "(1~30)");
    // The status block was read again when the newest record was reached.
    EXPECT_GE(Sent.count(At5(QString::fromLatin1(DataLogStatusRead))), 2);
}

TEST_F(Ferix600DataLog, NewRecordsFoundWhenTheNewestIsReached)
{
    Log->Last = 120;
    ReadStatus();
    QString refusal;
    ASSERT_TRUE(Form->StartDataLogRead(1, 101, refusal));
    // The meter logs 10 more records while the first window is read.
    for (int limit = 50; limit-- > 0 && Rows.size() < 20;)
        Exchange();
    Log->Last = 130;
    for (int limit = 200; limit-- > 0 && Form->DataLogReading;)
        Exchange();
    ASSERT_FALSE(Form->DataLogReading);
    ASSERT_EQ(Rows.size(), 30);
    EXPECT_EQ(Rows.last().value(0), "130");
    EXPECT_EQ(Form->LastRecordNumber, 130);
    EXPECT_EQ(Percent, 100);
}

TEST_F(Ferix600DataLog, SkippedRecordGetsNoRowAndTheReadGoesOn)
{
    Log->Skipped = { 500 };
    Read(1, 490);
    ASSERT_EQ(Rows.size(), 510); // 490..1000 without 500 (the log ends at 1000)
    EXPECT_EQ(Rows[9].value(0), "499");
    EXPECT_EQ(Rows[10].value(0), "501");
    EXPECT_TRUE(Sent.contains(At5(DataLogReadRequest(501, 24))));
}

TEST_F(Ferix600DataLog, StatusesEndTheReadWithTheirMessage)
{
    struct Case {
        int Status;
        const char* Message;
    };
    for (const Case& c : { Case { 254, cstFerix600::LogErasingText }, Case { 253, cstFerix600::InvalidStartText },
             Case { 100, cstFerix600::UndefinedStatusText } }) {
        Messages.clear();
        Rows.clear();
        Log->StatusOnce = c.Status;
        Read(1, 1);
        EXPECT_TRUE(Rows.isEmpty()) << c.Status;
        EXPECT_EQ(Messages, QStringList { QString::fromLatin1(c.Message) }) << c.Status;
    }
}

TEST_F(Ferix600DataLog, WrongRecordNumberIsAskedAgainAtMostThreeTimes)
{
    // Twice: the read recovers and loses nothing.
    Log->WrongNumberTimes = 2;
    Read(0, 1);
    ASSERT_EQ(Rows.size(), 50);
    EXPECT_EQ(Rows.first().value(0), "951");
    EXPECT_TRUE(Messages.isEmpty());

    // For ever: the read ends with a message instead of looping.
    Rows.clear();
    Sent.clear();
    Log->WrongNumberTimes = 1000;
    Read(1, 1, 100);
    EXPECT_TRUE(Rows.isEmpty());
    EXPECT_EQ(WindowReads(), 4);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains("record 2 when record 1")) << Messages.first().toStdString();
}

TEST_F(Ferix600DataLog, WindowsThatCannotBeReadAreRefused)
{
    // No records per window: refused before anything is queued.
    Log->PerWindowOverride = 0;
    ReadStatus();
    QString refusal;
    Form->CommandQueue.clear();
    EXPECT_FALSE(Form->StartDataLogRead(1, 1, refusal));
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_FALSE(Form->DataLogReading);

    // 30 records of one channel (150 words) do not fit in a window of 120.
    Log->PerWindowOverride = 30;
    ReadStatus();
    ASSERT_TRUE(Form->StartDataLogRead(1, 1, refusal));
    for (int limit = 20; limit-- > 0 && Form->DataLogReading;)
        Exchange();
    EXPECT_FALSE(Form->DataLogReading);
    EXPECT_TRUE(Rows.isEmpty());
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(Form->CommandQueue.filter(",06,00,").size(), 0);
}

TEST_F(Ferix600DataLog, StopKeepsConfirmedWritesQueued)
{
    ReadStatus();
    QString refusal;
    ASSERT_TRUE(Form->StartDataLogRead(2, 1, refusal));
    Exchange();
    Exchange();
    Form->CommandQueue += QString::fromLatin1(DataLogClearWrite);
    Form->CommandQueue += QString::fromLatin1(DataLogWindowRead);
    Form->StopDataLogRead();
    EXPECT_FALSE(Form->DataLogReading);
    EXPECT_EQ(Form->CommandQueue, QStringList { QString::fromLatin1(DataLogClearWrite) });
    Drain();
    EXPECT_EQ(Log->Last, 0); // the clear reached the meter
}

TEST_F(Ferix600DataLog, RemainingTimeCountsAtLeastTheSerialFloor)
{
    // No master interval known: 300 ms a window on a serial line.
    EXPECT_EQ(Form->DataLogQueryInterval(), 300);
    Connection.Network = true;
    EXPECT_EQ(Form->DataLogQueryInterval(), 425);
    EXPECT_EQ(DataLogRemainingText(3725), "Remaining 01:02:05");
}

TEST_F(Ferix600DataLog, SettingsWriteAsksBeforeClearingAndWritesEnabledAlone)
{
    Form->CommandQueue += QString::fromLatin1(DataLogSettingsRead);
    Drain();
    ASSERT_TRUE(Form->DataLogEnabled);
    const QString read = QString::fromLatin1(DataLogSettingsRead);

    // Unchanged: only the read-back.
    Form->CommandQueue.clear();
    Form->WriteDataLogSettings();
    EXPECT_EQ(Form->CommandQueue, QStringList { read });

    // Enabled alone: the enable word, no question, and the log is kept.
    Form->CommandQueue.clear();
    Form->DataLogEnabled = false;
    Form->WriteDataLogSettings();
    EXPECT_EQ(Form->CommandQueue, (QStringList { "01,10,05,00,00,01,02,00,00", read }));
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x0500), 0);
    EXPECT_EQ(Log->Last, 1000);

    // The scheduling time: the clear question; No sends nothing at all.
    Form->LogSchedulingTime = 9.5 / 24;
    Asked->Answer(PromptAnswer::No);
    Form->WriteDataLogSettings();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Text, QString::fromLatin1(cstFerix600::ClearDataLogText));

    // Yes: the 37-register write and its read-back; the meter clears its log.
    Asked->Answer(PromptAnswer::Yes);
    Form->WriteDataLogSettings();
    ASSERT_EQ(Form->CommandQueue.size(), 2);
    EXPECT_TRUE(Form->CommandQueue[0].startsWith("01,10,05,00,00,25,4A,00,00,00,01"));
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x0509), 0x091E);
    EXPECT_EQ(Log->Last, 0);
    EXPECT_EQ(Form->DataLogBlockText, BuildDataLogBlock(*Form));
}

} // namespace
