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
    const std::int64_t r = (start + k - 1) % perSector;
    if (r >= 0 && r < k - 1)
        k -= r + 1;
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
