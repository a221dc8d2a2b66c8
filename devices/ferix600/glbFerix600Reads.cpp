#include "glbFerix600Reads.h"

#include "glbFerix600.h"
#include "glbMain.h"

#include <cstdint>

namespace {

// One read: coils (function 1), inputs (2) or registers (3) from a start, a count of them.
struct TRead {
    std::uint8_t Function;
    std::uint16_t Start;
    std::uint16_t Count;
};

// Reads that are not of a page.
enum { rrFirst = -2, rrMonitorRealTime = -3, rrMonitorEnergy = -4 };

// A row of reads: for a page (or one of the lists above), a group (-1 both) and the firmware from
// a gate and below another (none: any); every row that applies adds its reads in table order.
struct TReadRule {
    int Page;
    int Group;
    const char* From;
    const char* Below;
    QList<TRead> Reads;
};

constexpr TRead Coils { 1, 0x0000, 2 };
constexpr TRead Inputs640 { 2, 0x0000, 2 };
constexpr TRead Inputs620 { 2, 0x0000, 4 };

// What is read once: after an identification, when a page is chosen, in a logging cycle.
const QList<TReadRule>& OnceRules()
{
    static const QList<TReadRule> rules {
        { rrFirst, 1, nullptr, "2.01", { { 3, 0xF200, 9 } } },
        { rrFirst, 1, "2.01", nullptr, { { 3, 0xF200, 10 }, { 3, 0x0125, 1 } } },
        { rrFirst, 1, nullptr, nullptr, { { 3, 0x0100, 34 } } },
        { rrFirst, 0, nullptr, nullptr, { { 3, 0xF200, 6 }, { 3, 0x0100, 21 } } },
        { fpRealTime, 1, "2.20", nullptr, { { 3, 0xF20A, 1 } } },
        { fpDeviceInfo, 0, nullptr, nullptr, { { 3, 0xF000, 9 }, { 3, 0xF200, 6 } } },
        { fpDeviceInfo, 1, nullptr, nullptr, { { 3, 0xF000, 9 }, { 3, 0xF040, 16 } } },
        { fpDeviceInfo, 1, nullptr, "2.01", { { 3, 0xF200, 9 } } },
        { fpDeviceInfo, 1, "2.01", nullptr, { { 3, 0xF200, 10 } } },
        { fpGeneral, 0, nullptr, nullptr, { { 3, 0x0100, 21 }, { 3, 0x0117, 2 } } },
        { fpGeneral, 1, nullptr, nullptr, { { 3, 0x0100, 34 } } },
        { fpGeneral, 1, "2.01", nullptr, { { 3, 0x0125, 1 } } },
        { fpGeneral, 1, "2.11", nullptr, { { 3, 0x012A, 6 } } },
        { fpGeneral, 1, "2.20", nullptr, { { 3, 0xF20A, 1 }, { 3, 0x0130, 1 } } },
        { fpDataLog, -1, nullptr, nullptr, { { 3, 0x0500, 37 } } },
        { fpDataLogSettings, -1, nullptr, nullptr, { { 3, 0x0500, 37 } } },
        { rrMonitorRealTime, 0, nullptr, nullptr, { { 3, 0x0200, 8 } } },
        { rrMonitorRealTime, 1, nullptr, nullptr, { { 3, 0x0200, 10 } } },
        { rrMonitorEnergy, 0, nullptr, nullptr, { { 3, 0x0115, 2 } } },
        { rrMonitorEnergy, 1, nullptr, "2.01", { { 3, 0x0300, 8 } } },
        { rrMonitorEnergy, 1, "2.01", nullptr, { { 3, 0x0300, 16 } } },
    };
    return rules;
}

// The cyclic reads of a page: the first row that applies gives the sequence, its first read the one
// taken at step 0 and after the last. The 640 real-time page reads the block of real-time values,
// the relay coils, the inputs, the energies and, from 2.01, the maxima and minima; the information
// page alternates run-times and the device clock.
const QList<TReadRule>& CyclicRules()
{
    static const QList<TReadRule> rules {
        { fpRealTime, 1, "2.20", nullptr,
            { { 3, 0x0200, 18 }, Coils, Inputs640, { 3, 0x0300, 16 }, { 3, 0x0400, 15 }, { 3, 0x0460, 15 } } },
        { fpRealTime, 1, "2.01", nullptr,
            { { 3, 0x0200, 14 }, Coils, Inputs640, { 3, 0x0300, 16 }, { 3, 0x0400, 15 }, { 3, 0x0460, 15 } } },
        { fpRealTime, 1, nullptr, nullptr, { { 3, 0x0200, 10 }, Coils, Inputs640, { 3, 0x0300, 8 } } },
        { fpRealTime, 0, nullptr, nullptr, { { 3, 0x0200, 8 }, Coils, Inputs620, { 3, 0x0115, 2 } } },
        { fpDeviceInfo, 1, "2.01", nullptr, { { 3, 0x0280, 4 }, { 3, 0x0284, 6 } } },
        { fpDeviceInfo, 1, nullptr, nullptr, { { 3, 0x0280, 4 }, { 3, 0x0280, 4 } } },
        { fpDeviceInfo, 0, nullptr, nullptr, {} },
        { fpDataLog, -1, nullptr, nullptr, { { 3, 0x0700, 16 } } },
    };
    return rules;
}

bool Applies(const TReadRule& rule, int page, int group, const QString& firmware)
{
    return rule.Page == page && (rule.Group < 0 || rule.Group == group)
        && (!rule.From || Ferix600FirmwareFrom(firmware, rule.From))
        && (!rule.Below || !Ferix600FirmwareFrom(firmware, rule.Below));
}

QString RequestOf(const TRead& read)
{
    return QStringLiteral("01,%1").arg(read.Function, 2, 10, QLatin1Char('0')) + WordHexFields(read.Start)
        + WordHexFields(read.Count);
}

QStringList OnceReads(int page, int group, const QString& firmware)
{
    QStringList reads;
    for (const TReadRule& rule : OnceRules())
        if (Applies(rule, page, group, firmware))
            for (const TRead& read : rule.Reads)
                reads += RequestOf(read);
    return reads;
}

} // namespace

QStringList Ferix600FirstReads(int group, const QString& firmware)
{
    return OnceReads(rrFirst, group, firmware);
}

QStringList Ferix600PageReads(int page, int group, const QString& firmware)
{
    return OnceReads(page, group, firmware);
}

QString Ferix600CyclicRead(int page, int group, const QString& firmware, int& step)
{
    for (const TReadRule& rule : CyclicRules()) {
        if (!Applies(rule, page, group, firmware))
            continue;
        // A page with one read or none still counts its turns.
        QString command;
        if (rule.Reads.size() == 1) {
            command = RequestOf(rule.Reads.first());
        } else if (!rule.Reads.isEmpty()) {
            if (step < 1 || step >= rule.Reads.size())
                step = 0;
            command = RequestOf(rule.Reads[step]);
        }
        ++step;
        return command;
    }
    return {};
}

QString Ferix600ClockWrite(int year, int month, int day, int hour, int minute, int second)
{
    return QStringLiteral("01,10,02,84,00,06,0C") + WordHexFields(static_cast<std::uint16_t>(year))
        + WordHexFields(static_cast<std::uint16_t>(month)) + WordHexFields(static_cast<std::uint16_t>(day))
        + WordHexFields(static_cast<std::uint16_t>(hour)) + WordHexFields(static_cast<std::uint16_t>(minute))
        + WordHexFields(static_cast<std::uint16_t>(second));
}

QString Ferix600ClockWrite(const QDate& date, const QTime& time)
{
    return Ferix600ClockWrite(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

QStringList Ferix600MonitoringReads(int group, const QString& firmware, bool realTime, bool energy)
{
    QStringList reads;
    if (realTime)
        reads += OnceReads(rrMonitorRealTime, group, firmware);
    if (energy)
        reads += OnceReads(rrMonitorEnergy, group, firmware);
    return reads;
}
