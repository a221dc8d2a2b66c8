#include "frmOmbrel850Form.h"

#include "glbDataLogWindow.h"
#include "glbMain.h"

// The record read of the data logs: one shared window at 0x3B00 that the program points at a log,
// a count and a first record before it reads the window's 124 registers.

namespace {

QString ByteText(int value)
{
    return QStringLiteral(",%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

bool TFormOmbrel850Form::RequestDataLogRecords(int log, int continuation)
{
    if (log < 0 || log > 2)
        return false;
    const auto n = static_cast<std::size_t>(log);
    TOmbrel850DataLogReadState& r = DataLogReadState;
    r.NextWindowStart[n] = r.WindowStart;
    if (DataLogStopRequested[n]) {
        r.RecordsPerWindow = r.PerWindowCount[n];
        return false;
    }
    // No record size, no window: the size is what a window's count is measured by.
    if (DataLogRecordSize[n] < 1)
        return false;
    if (continuation > 0) {
        r.NextWindowStart[n] = r.WindowStart + r.PerWindowCount[n];
        if (r.NextWindowStart[n] > r.LastRecord)
            return false;
    }
    const std::int64_t start = r.NextWindowStart[n];
    DataLogLastWindowStart[n] = start;
    const int count = DataLogWindowSize(start, r.LastRecord, DataLogRecordSize[n]);
    r.PerWindowCount[n] = count;
    QueueRequests({ QStringLiteral("01,10,3B,00,00,04,08") + ByteText(log) + QStringLiteral(",00") + ByteText(count)
            + QStringLiteral(",00") + LongHexFields(static_cast<std::uint32_t>(start)),
        QStringLiteral("01,03,3B,00,00,7C") });
    r.WindowStart = start;
    r.RecordsPerWindow = count;
    return true;
}

bool TFormOmbrel850Form::ContinueDataLogRead(int log, int windowsRead)
{
    if (log < 0 || log > 2)
        return false;
    const auto n = static_cast<std::size_t>(log);
    if (DataLogStopRequested[n])
        return false;
    DataLogWindowsRead[n] = windowsRead + 1;
    return DataLogReading[n] && RequestDataLogRecords(log, windowsRead + 1);
}
