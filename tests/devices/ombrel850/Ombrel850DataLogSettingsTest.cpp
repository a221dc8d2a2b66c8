/*
 * Checks that the settings of a data log become the register blocks the meter takes, and that such
 * blocks decode into the same fields. Tests fill an entry of DataLogSettings, call
 * WriteDataLogSettings and compare the frames in CommandQueue; Drain then runs them through the
 * simulated meter and the replies update the entry. Feed hands a block straight to the decoder.
 * Each log has three blocks: counts and interval, item list, mode and times. The counts have to be
 * decoded before the list, because they limit how much of it is used.
 */
#include "Ombrel850FormFixture.h"
#include "glbMain.h"
#include "glbOmbrel850DataLog.h"

#include <gtest/gtest.h>

using namespace Ombrel850;

namespace {

class Ombrel850DataLogSettings : public Ombrel850FormFixture {
protected:
    // Logs count from 1 here and in WriteDataLogSettings, while the array counts from 0, so n must
    // be 1 to 3.
    TOmbrel850DataLogSettings& Log(int n) { return Form->DataLogSettings[static_cast<std::size_t>(n - 1)]; }
    // Settings of a log holding `items`, logging immediately.
    void Set(int n, const QStringList& items, const QString& registers)
    {
        // ScheduledHour and ScheduledMinute keep their old values, so a test that turns on
        // scheduled mode sets both.
        TOmbrel850DataLogSettings& s = Log(n);
        s.Registers = registers;
        s.Sectors = QStringLiteral("5");
        s.Interval = QStringLiteral("15");
        s.LoggingTimer = 0;
        s.ScheduledMode = false;
        s.StartDate = DataLogDays(QDate(2024, 3, 9));
        // A time is stored as a moment on 1899-12-30, which is day 0, so date plus time gives the
        // full moment.
        s.StartTime = DataLogDays(QDate(1899, 12, 30), QTime(8, 30, 5));
        s.EndDate = DataLogDays(QDate(2025, 1, 2));
        s.EndTime = DataLogDays(QDate(1899, 12, 30), QTime(23, 59, 58));
        s.DataLogSet = ItemListToText(items);
    }
    static QString Zeros(int bytes)
    {
        // Each byte brings its own leading comma, so the result can follow a frame directly.
        QString z;
        for (int k = 0; k < bytes; ++k)
            z += QStringLiteral(",00");
        return z;
    }
};

// The first item takes two registers and the harmonic one a single register, 3 in all.
const QStringList TwoItems = { "2000: R1> Frequency (Incoming)", "3201: H1> THD V A (Incoming)" };

TEST_F(Ombrel850DataLogSettings, WriteLaysOutTheThreeBlocksAndReadsThemBack)
{
    Create(1, 16);
    Set(1, TwoItems, QStringLiteral("3"));
    Form->DataLogUsedRecords = { 10, 20, 30 };
    Form->DataLogLastWindowStart = { 5, 6, 7 };
    Form->WriteDataLogSettings(1);
    // The first frame carries 3 registers and 5 sectors as single bytes and the interval 15 as a
    // word. The list is sent as 117 registers even when short: 6 bytes of items, then 228 zeros.
    // In the time block 18,03,09 is 2024-03-09, with the year counted from 2000, and 08,1E,05 is
    // 08:30:05.
    EXPECT_EQ(Form->CommandQueue,
        QStringList({ "01,10,13,00,00,02,04,03,05,00,0F", "01,10,13,02,00,75,EA,20,00,20,01,32,01" + Zeros(228),
            "01,10,13,B2,00,07,0E,00,00,18,03,09,08,1E,05,19,01,02,17,3B,3A", "01,03,13,00,00,02", "01,03,13,02,00,75",
            "01,03,13,B2,00,08" }));
    // The write itself resets these for all three logs, although only log 1 was written and no
    // reply has arrived yet.
    EXPECT_EQ(Form->DataLogUsedRecords, (std::array<std::uint32_t, 3> { 0, 0, 0 }));
    EXPECT_EQ(Form->DataLogLastWindowStart, (std::array<std::int64_t, 3> { -1, -1, -1 }));

    // Through the simulated meter and back: the fields hold what the meter took.
    Drain();
    EXPECT_EQ(Log(1).Registers, "3");
    EXPECT_EQ(Log(1).Sectors, "5");
    EXPECT_EQ(Log(1).TrackBar, 5);
    EXPECT_EQ(Log(1).Interval, "15");
    EXPECT_EQ(Log(1).DataLogSet, ItemListToText(TwoItems));
    EXPECT_EQ(Form->DataLogItemLists[0], TwoItems);
    // Two bytes per register: 3 registers use 6 of the 228 bytes that 114 registers fill.
    EXPECT_EQ(Log(1).BytesUsed, "6");
    EXPECT_EQ(Log(1).BytesRemaining, "222");
    EXPECT_EQ(DataLogDateTime(Log(1).StartDate + Log(1).StartTime), QDateTime(QDate(2024, 3, 9), QTime(8, 30, 5)));
    EXPECT_EQ(DataLogDateTime(Log(1).EndDate + Log(1).EndTime), QDateTime(QDate(2025, 1, 2), QTime(23, 59, 58)));

    // Logs 2 and 3 write their own blocks.
    Form->CommandQueue.clear();
    Set(3, {}, QStringLiteral("0"));
    Form->WriteDataLogSettings(3);
    ASSERT_EQ(Form->CommandQueue.size(), 6);
    // The blocks of log 3 lie 0x180 above those of log 1: 0x1480 for 0x1300, 0x1532 for 0x13B2.
    EXPECT_EQ(Form->CommandQueue[0], "01,10,14,80,00,02,04,00,05,00,0F");
    EXPECT_EQ(Form->CommandQueue[1], "01,10,14,82,00,75,EA" + Zeros(234));
    EXPECT_TRUE(Form->CommandQueue[2].startsWith("01,10,15,32,00,07,0E"));
    EXPECT_EQ(Form->CommandQueue[5], "01,03,15,32,00,08");
}

TEST_F(Ombrel850DataLogSettings, NothingIsQueuedUnlessEveryFieldFits)
{
    Create(1, 16);
    // The items need 3 registers, so a count of 4 contradicts them. This is reported by a prompt,
    // not thrown, so the answer must be waiting before the write.
    Set(1, TwoItems, QStringLiteral("4"));
    Asked->Answer(PromptAnswer::Ok);
    Form->WriteDataLogSettings(1);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    ASSERT_FALSE(Asked->Asked().isEmpty());
    EXPECT_EQ(Asked->Asked().last().Text,
        "The value of Registers is wrong. Please click the [Clear All] button, and try again.");

    struct Case {
        const char* Name;
        void (*Spoil)(TOmbrel850DataLogSettings&);
    };
    // Sectors travel in one byte and the interval in a 16-bit word, so 256 and 65536 are the first
    // values that do not fit.
    const Case cases[] = {
        { "registers no number", [](TOmbrel850DataLogSettings& s) { s.Registers = "3x"; } },
        { "sectors above 255", [](TOmbrel850DataLogSettings& s) { s.Sectors = "256"; } },
        { "interval above a word", [](TOmbrel850DataLogSettings& s) { s.Interval = "65536"; } },
        { "scheduled hour no number",
            [](TOmbrel850DataLogSettings& s) {
                s.ScheduledMode = true;
                s.ScheduledHour = "x";
                s.ScheduledMinute = "0";
            } },
        { "scheduled minute 60",
            [](TOmbrel850DataLogSettings& s) {
                s.ScheduledMode = true;
                s.ScheduledHour = "1";
                s.ScheduledMinute = "60";
            } },
        { "end before 2000", [](TOmbrel850DataLogSettings& s) { s.EndDate = 0; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Set(1, TwoItems, QStringLiteral("3"));
        c.Spoil(Log(1));
        EXPECT_THROW(Form->WriteDataLogSettings(1), EConvertError);
        // The timing frame comes last, so an error in it must still keep the first two frames out
        // of the queue.
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
    }

    // More than 114 item registers never leave: 58 two-register items.
    QStringList many;
    // Addresses step by 12, and each further round of 18 shifts them by 2, which keeps all 58
    // distinct: k = 17 gives 0x21CC, k = 18 gives 0x2102.
    for (int k = 0; k < 58; ++k)
        many += DataLogEntryName(1, static_cast<std::uint16_t>(0x2100 + 12 * (k % 18) + 2 * (k / 18)));
    Set(1, many, QStringLiteral("116"));
    EXPECT_THROW(Form->WriteDataLogSettings(1), EConvertError);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    // 57 two-register items make exactly 114, the largest count that is sent.
    many = many.mid(0, 57);
    Set(1, many, QStringLiteral("114"));
    Form->WriteDataLogSettings(1);
    ASSERT_EQ(Form->CommandQueue.size(), 6);
    EXPECT_EQ(Form->CommandQueue[1].size(), QStringLiteral("01,10,13,02,00,75,EA").size() + 3 * 234);
}

TEST_F(Ombrel850DataLogSettings, ScheduledModeAndDecodedBlocks)
{
    Create(1, 16);
    // The high byte of 0x0A05 is the register count, 10, and the low byte the sectors, 5.
    Feed(0x1300, { 0x0A05, 0x000F });
    EXPECT_EQ(Log(1).Registers, "10");
    EXPECT_EQ(Log(1).Sectors, "5");
    EXPECT_EQ(Log(1).TrackBar, 5);
    EXPECT_EQ(Log(1).Interval, "15");
    EXPECT_EQ(Form->DataLogListTarget, 1);
    // Mode word 2 means scheduled, and the schedule is taken from the start time: 0x090E is day 9,
    // hour 14, and 0x1E00 is minute 30.
    Feed(0x13B2, { 2, 0x1803, 0x090E, 0x1E00, 0x1901, 0x0200, 0x0000, 0 });
    EXPECT_EQ(Log(1).BytesUsed, "20");
    EXPECT_EQ(Log(1).BytesRemaining, "208");
    EXPECT_EQ(Log(1).LoggingTimer, 0);
    EXPECT_TRUE(Log(1).ScheduledMode);
    EXPECT_EQ(Log(1).ScheduledHour, "14");
    EXPECT_EQ(Log(1).ScheduledMinute, "30");
    // TrackBar is the running end of the sectors: log 1 ends at 5, log 2 adds 3 to reach 8, log 3
    // adds 4 to reach 12.
    Feed(0x13C0, { 0x0203, 1 });
    Feed(0x1480, { 0x0204, 1 });
    EXPECT_EQ(Log(2).TrackBar, 8);
    EXPECT_EQ(Log(3).TrackBar, 12);
    EXPECT_TRUE(Form->DataLogSettingsComplete);

    // A list block goes into the log of its own register, as far as that log's item registers say.
    QVector<std::uint16_t> list(117, 0);
    // 0x2001 is the second register of the item at 0x2000 and gets no entry. The zero at list[2]
    // is passed over and does not end the list.
    list[0] = 0x2000;
    list[1] = 0x2001;
    list[2] = 0x0000;
    list[3] = 0x2002;
    Feed(0x1302, list);
    EXPECT_EQ(
        Form->DataLogItemLists[0], QStringList({ "2000: R1> Frequency (Incoming)", "2002: R1> Volts AN (Incoming)" }));
    Feed(0x13C2, list);
    EXPECT_EQ(Form->DataLogItemLists[1], QStringList { "2000: R1> Frequency (Incoming)" }) << "log 2 has 2 registers";
    EXPECT_EQ(Log(2).DataLogSet, "2000: R1> Frequency (Incoming);");
    Feed(0x1302, QVector<std::uint16_t>(116, 0x2000));
    EXPECT_EQ(Form->DataLogItemLists[0].size(), 2) << "another count is no list block";

    // Scheduled mode written back: mode word 2 and the scheduled hour and minute as the start time.
    Log(1).ScheduledHour = "6";
    Log(1).ScheduledMinute = "45";
    // The count has to agree with the emptied list, or the write would stop at the prompt.
    Log(1).Registers = "0";
    Log(1).DataLogSet.clear();
    Form->CommandQueue.clear();
    Form->WriteDataLogSettings(1);
    ASSERT_EQ(Form->CommandQueue.size(), 6);
    EXPECT_EQ(Form->CommandQueue[2], "01,10,13,B2,00,07,0E,00,02,18,03,09,06,2D,00,19,01,02,00,00,00");
    // Nothing was drained since the write, so WriteDataLogSettings itself put the scheduled hour
    // and minute into StartTime.
    EXPECT_EQ(DataLogDateTime(Log(1).StartTime).time(), QTime(6, 45));

    // An impossible time: the fields before it changed, the error goes on.
    EXPECT_THROW(
        Ombrel850::DecodeDataLogTiming(*Form, 1, std::vector<std::uint16_t> { 1, 0x1803, 0x0918, 0, 0, 0, 0, 0 }),
        EConvertError);
    // 0x0918 is day 9, hour 24, which is no time of day. Mode word 1 was stored before the error,
    // so a caller that catches it holds a partly updated entry.
    EXPECT_EQ(Log(1).LoggingTimer, 1);
}

} // namespace
