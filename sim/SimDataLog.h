#pragma once

#include <QDateTime>
#include <QVector>

#include <cstdint>

// What the simulated record logs of the meter families share.

// A record time as the meters pack it: year-2000 and month, day and hour, minute and second.
QVector<std::uint16_t> SimLogStamp(const QDateTime& t);
// A log's 12-register info block: max records (of `sectors` 64 KiB sectors), used records, the
// record size, then the first and last record times when the log holds any.
QVector<std::uint16_t> SimLogInfo(
    std::uint32_t sectors, int recordSize, std::uint32_t used, const QDateTime& first, const QDateTime& last);
