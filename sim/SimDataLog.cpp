/*
 * Packs times into three words each and builds a log's info block, which uses the same packing for
 * its first and last record times.
 */
#include "SimDataLog.h"

#include <algorithm>

QVector<std::uint16_t> SimLogStamp(const QDateTime& t)
{
    return { static_cast<std::uint16_t>((t.date().year() - 2000) << 8 | t.date().month()),
        static_cast<std::uint16_t>(t.date().day() << 8 | t.time().hour()),
        static_cast<std::uint16_t>(t.time().minute() << 8 | t.time().second()) };
}

QVector<std::uint16_t> SimLogInfo(
    std::uint32_t sectors, int recordSize, std::uint32_t used, const QDateTime& first, const QDateTime& last)
{
    // Records do not span sectors, so each sector holds the rounded-down quotient: a size of 100
    // gives 655. A size of 0 counts as 1 to avoid dividing by zero.
    const std::uint32_t max = sectors * static_cast<std::uint32_t>(65536 / std::max(recordSize, 1));
    QVector<std::uint16_t> info(12, 0);
    info[0] = static_cast<std::uint16_t>(max >> 16);
    info[1] = static_cast<std::uint16_t>(max);
    info[2] = static_cast<std::uint16_t>(used >> 16);
    info[3] = static_cast<std::uint16_t>(used);
    info[4] = static_cast<std::uint16_t>(recordSize);
    // An empty log leaves both times at 0.
    if (used > 0) {
        const QVector<std::uint16_t> a = SimLogStamp(first);
        const QVector<std::uint16_t> b = SimLogStamp(last);
        std::copy(a.begin(), a.end(), info.begin() + 6);
        std::copy(b.begin(), b.end(), info.begin() + 9);
    }
    return info;
}
