/*
 * Does the arithmetic around reading a meter's record log: which records a count mode covers, how
 * many fit into the next window, how long a window takes, and how record numbers and times convert
 * into each other. The functions keep no state. Ranges and windows count records from 0, while
 * start records count from 1 unless the caller gives another first number.
 */
#include "glbDataLogWindow.h"

#include <algorithm>
#include <cmath>

int DataLogWindowSize(std::int64_t start, std::int64_t lastRecord, int recordSize)
{
    const int size = std::max(recordSize, 1);
    std::int64_t k = 240 / size;
    if (lastRecord + 1 < start + k)
        k = lastRecord + 1 - start;
    // A window ends with the last record of the 64 KiB sector it starts in.
    const std::int64_t perSector = std::max(65536 / size, 1);
    // r is the last record's place in its sector; below k - 1 it means the window crossed over,
    // with r + 1 records beyond. For 24-byte records (2730 per sector, k = 10) a start at 2725
    // gives r = 4, so 5 records remain.
    const std::int64_t r = (start + k - 1) % perSector;
    if (r >= 0 && r < k - 1)
        k -= r + 1;
    // A record of more than 240 bytes makes k 0, and the clamp still asks for one.
    return static_cast<int>(std::clamp<std::int64_t>(k, 1, 240));
}

QString StripUnitText(const QString& text)
{
    QString s = text.trimmed();
    if (s.size() > 1)
        while (!s.isEmpty() && !s.back().isDigit())
            s.chop(1);
    return s;
}

QString DataLogRemainingText(std::int64_t seconds)
{
    seconds = std::max<std::int64_t>(seconds, 0);
    return QStringLiteral("Remaining %1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

int DataLogWindowTime(int queryIntervalMs, bool network)
{
    return network ? static_cast<int>(std::lround(std::max(queryIntervalMs, 425) * 2.4))
                   : static_cast<int>(std::lround(std::max(queryIntervalMs, 300) * 2.5));
}

TDataLogReadRange DataLogReadRange(int mode, std::int64_t used, std::int64_t startRecord)
{
    TDataLogReadRange r;
    if (mode == 0) {
        // 120 records give 70 to 119; an empty log gives Last = -1, below First.
        r.First = used > 49 ? used - 50 : 0;
        r.Last = used > 49 ? r.First + 49 : used - 1;
        return r;
    }
    const std::int64_t span = mode == 1 ? 999 : 63999;
    r.First = startRecord - 1;
    r.Last = used - startRecord + 1 > span ? startRecord + span - 1 : used - 1;
    return r;
}

std::int64_t DataLogStartRecordAt(
    const QDateTime& firstRecord, int intervalMinutes, const QDateTime& t, std::int64_t firstNumber)
{
    if (intervalMinutes == 0)
        return firstNumber;
    // Seconds are rounded to whole minutes, then part intervals dropped: 44 minutes at 15 per
    // record is k = 2.
    const std::int64_t k = std::llround(firstRecord.secsTo(t) / 60.0) / intervalMinutes;
    return std::max<std::int64_t>(k, 0) + firstNumber;
}

QDateTime DataLogStartTimeOf(
    const QDateTime& firstRecord, int intervalMinutes, std::int64_t startRecord, std::int64_t firstNumber)
{
    const std::int64_t k = std::max<std::int64_t>(startRecord - firstNumber, 0);
    QDateTime t = firstRecord.addSecs(k * intervalMinutes * 60);
    const QDateTime earliest(QDate(2000, 1, 1), QTime(0, 0));
    if (!t.isValid() || t < earliest)
        t = earliest;
    return t;
}

int DataLogProgressPercent(std::int64_t done, std::int64_t total)
{
    total = std::max<std::int64_t>(total, 1);
    return static_cast<int>(std::clamp<std::int64_t>(std::llround(100.0 * done / total), 0, 100));
}
