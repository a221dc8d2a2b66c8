#include "Ombrel850FormFixture.h"
#include "glbDataLogWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Ombrel850DataLogRead : public Ombrel850FormFixture {
protected:
    // A read of log `log` (0-2) from `first` to `last` with records of `size` bytes.
    void Start(int log, int size, std::int64_t first, std::int64_t last)
    {
        const auto n = static_cast<std::size_t>(log);
        Form->DataLogRecordSize[n] = size;
        Form->DataLogStopRequested[n] = false;
        Form->DataLogReading[n] = true;
        Form->DataLogReadState.FirstRecord = first;
        Form->DataLogReadState.LastRecord = last;
        Form->DataLogReadState.WindowStart = first;
        Form->DataLogReadState.PerWindowCount[n] = std::max(240 / std::max(size, 1), 1);
    }
    // The first record and count of every window write queued.
    QList<std::pair<int, int>> Windows() const
    {
        QList<std::pair<int, int>> windows;
        for (const QString& r : Form->CommandQueue)
            if (r.startsWith(QLatin1String("01,10,3B,00"))) {
                const QStringList f = r.split(QLatin1Char(','));
                windows.emplaceBack((f[11] + f[12] + f[13] + f[14]).toInt(nullptr, 16), f[9].toInt(nullptr, 16));
            }
        return windows;
    }
};

TEST_F(Ombrel850DataLogRead, WindowsOfARead)
{
    Create(1, 8);
    // 24-byte records: ten per window; records 0-49 take five windows.
    Start(0, 24, 0, 49);
    EXPECT_TRUE(Form->RequestDataLogRecords(0, 0));
    for (int w = 0; w < 10 && Form->ContinueDataLogRead(0, w); ++w) { }
    EXPECT_EQ(Windows(), (QList<std::pair<int, int>> { { 0, 10 }, { 10, 10 }, { 20, 10 }, { 30, 10 }, { 40, 10 } }));
    EXPECT_EQ(Form->CommandQueue[0], "01,10,3B,00,00,04,08,00,00,0A,00,00,00,00,00");
    EXPECT_EQ(Form->CommandQueue[1], "01,03,3B,00,00,7C");
    EXPECT_EQ(Form->DataLogWindowsRead[0], 5);
    EXPECT_EQ(Form->DataLogLastWindowStart[0], 40);

    // 100-byte records: two per window, and a window that would cross a sector is cut.
    Form->CommandQueue.clear();
    Start(2, 100, 654, 700);
    Form->RequestDataLogRecords(2, 0);
    Form->ContinueDataLogRead(2, 0);
    EXPECT_EQ(Windows(), (QList<std::pair<int, int>> { { 654, 1 }, { 655, 2 } }));
    EXPECT_TRUE(Form->CommandQueue[0].startsWith("01,10,3B,00,00,04,08,02,00,01,00,00,00,02,8E"));

    // The read's end cuts a window; a record above 240 bytes still reads one.
    const struct {
        std::int64_t Start, Last;
        int Size, Records;
    } sizes[] = { { 0, 5, 24, 6 }, { 0, 100, 300, 1 }, { 65535, 70000, 1, 1 }, { 0, 0, 0, 1 } };
    for (const auto& c : sizes)
        EXPECT_EQ(DataLogWindowSize(c.Start, c.Last, c.Size), c.Records) << c.Start << " " << c.Size;

    // Stopped: nothing, and the read takes the last count.
    Form->CommandQueue.clear();
    Start(1, 24, 0, 49);
    Form->DataLogStopRequested[1] = true;
    Form->DataLogReadState.PerWindowCount[1] = 7;
    EXPECT_FALSE(Form->RequestDataLogRecords(1, 0));
    EXPECT_FALSE(Form->ContinueDataLogRead(1, 0));
    EXPECT_EQ(Form->DataLogReadState.RecordsPerWindow, 7);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    // No record size, or no such log: nothing.
    Start(1, 0, 0, 49);
    EXPECT_FALSE(Form->RequestDataLogRecords(1, 0));
    EXPECT_FALSE(Form->RequestDataLogRecords(5, 0));
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

} // namespace
