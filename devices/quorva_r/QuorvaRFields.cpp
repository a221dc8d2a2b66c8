/*
 * Converts clock times and calendar dates to day counts and back. Encoding throws on impossible
 * input, while decoding falls back to midnight or an invalid date.
 */
#include "QuorvaRFields.h"

#include "cstQuorvaR.h"
#include "glbMain.h"

#include <QCoreApplication>
#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

[[noreturn]] void EncodeError()
{
    throw ETimeDateEncodeError("Invalid argument to time/date encode");
}

} // namespace

double EncodeTimeValue(int hour, int minute, int second)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        EncodeError();
    return (hour * 3600 + minute * 60 + second) / 86400.0;
}

double EncodeDateValue(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (year < 1 || year > 9999 || !date.isValid())
        EncodeError();
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

QTime TimeOfValue(double value)
{
    if (!std::isfinite(value))
        return QTime(0, 0);
    // Floor keeps the fraction positive before day 0: -0.25 gives 0.75, which is 18:00 on the
    // previous day.
    const double fraction = value - std::floor(value);
    // The small addition stops rounding from losing a second when a product lands just under a
    // whole number; the clamp then keeps 86400 from wrapping to midnight.
    const int seconds = std::clamp(static_cast<int>(std::floor(fraction * 86400.0 + 1e-6)), 0, 86399);
    return QTime(0, 0).addSecs(seconds);
}

QDate DateOfValue(double value)
{
    if (!std::isfinite(value) || std::abs(value) > 3e6)
        return QDate();
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(value)));
}

QString QuorvaRSettingsNodeText(int group)
{
    return group >= 0 && group < int(std::size(cstQuorvaR::SettingsNodes))
        ? QCoreApplication::translate("cstQuorvaR", cstQuorvaR::SettingsNodes[group])
        : QString();
}
