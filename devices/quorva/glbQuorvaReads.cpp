/*
 * Builds the read requests for pages and logging cycles, and the clock write, from fixed tables of
 * hex texts. A page number leads through Find to its row, which supplies the reads to queue once
 * and those to repeat; TakeCyclic then hands out the repeated ones, with the position held by the
 * caller. A logging cycle instead tests each row of MonitoringTable against the selected items.
 * The requests carry register counts, so the code that decodes the replies has to expect the same
 * blocks.
 */
#include "glbQuorvaReads.h"

#include "glbMain.h"

namespace Quorva {

namespace {

struct TPageReads {
    int Page;
    QStringList Once; // queued when the page is chosen
    QStringList Cyclic; // in cyclic order, the first at step 0
};

// Relays and inputs alternate, relays first; THD, voltage and current harmonics in turn; maxima
// then minima.
const QList<TPageReads>& PageTable()
{
    static const QList<TPageReads> table {
        { pgRealTime, {}, { "01,03,01,30,00,24" } },
        { pgDigitalIO, {}, { "01,01,00,00,00,02", "01,02,00,00,00,04" } },
        { pgEnergy, {}, { "01,03,01,56,00,10" } },
        { pgThd, {}, { "01,03,01,68,00,08", "01,03,01,70,00,66", "01,03,01,D6,00,63" } },
        { pgVoltageSpectrum, {}, { "01,03,01,70,00,66" } },
        { pgCurrentSpectrum, {}, { "01,03,01,D6,00,63" } },
        { pgPhaseAngles, {}, { "01,03,03,9D,00,08" } },
        { pgMaxMin, {}, { "01,03,02,39,00,78", "01,03,02,B0,00,77" } },
        { pgAlarmLog, {}, { "01,03,03,54,00,49" } },
        { pgDeviceInformation, { "01,03,05,10,00,09", "01,03,05,2D,00,03" }, { "01,03,03,2A,00,06" } },
        { pgGeneral, { "01,03,01,00,00,13", "01,03,01,13,00,01" }, {} },
        { pgAlarm, { "01,03,03,30,00,1F" }, {} },
    };
    return table;
}

// Null for a page without a row, -1 included; both callers turn that into an empty list.
const TPageReads* Find(int page)
{
    for (const TPageReads& row : PageTable())
        if (row.Page == page)
            return &row;
    return nullptr;
}

// A logging read and the selections that ask for it.
struct TMonitoringRead {
    // The text is the whole request, and the predicate beside it decides whether a cycle sends it.
    const char* Request;
    bool (*Wanted)(const std::array<bool, LogItemCount>& items, bool onlyLogThd);
};

// Both spectra are read for harmonics, and also for THD unless only the THD values are logged.
// With liThd and onlyLogThd set and liHarmonics clear, just the 0x0168 block is read.
bool SpectrumWanted(const std::array<bool, LogItemCount>& items, bool onlyLogThd)
{
    return (items[liThd] && !onlyLogThd) || items[liHarmonics];
}

// The row order is the order of the requests in a cycle. Real-time and demand values share the
// first block, so selecting both still reads it once.
const TMonitoringRead MonitoringTable[] = {
    { "01,03,01,30,00,24", [](const auto& items, bool) { return items[liRealTime] || items[liDemand]; } },
    { "01,03,01,56,00,10", [](const auto& items, bool) { return items[liEnergy]; } },
    { "01,03,01,68,00,08", [](const auto& items, bool) { return items[liThd]; } },
    { "01,03,01,70,00,66", SpectrumWanted },
    { "01,03,01,D6,00,63", SpectrumWanted },
};

} // namespace

QStringList PageReads(int page)
{
    const TPageReads* row = Find(page);
    return row ? row->Once : QStringList();
}

QStringList CyclicSequence(int page)
{
    const TPageReads* row = Find(page);
    return row ? row->Cyclic : QStringList();
}

QString TakeCyclic(const QStringList& sequence, int& step)
{
    if (sequence.isEmpty())
        return {};
    // A step left over from a longer sequence starts again at the first request instead of
    // indexing past the end.
    if (step < 0 || step >= sequence.size())
        step = 0;
    const QString request = sequence[step];
    // With two requests, step 1 returns the second and goes back to 0.
    step = step + 1 >= sequence.size() ? 0 : step + 1;
    return request;
}

QString ClockWrite(const QDateTime& time)
{
    return ClockWrite(time.date(), time.time());
}

QString ClockWrite(const QDate& d, const QTime& t)
{
    // Six registers from 0x032A, hence the count 0x06 and the byte count 0x0C. The year goes out
    // in full, 2024 as 0x07E8, and the word order must stay that of the date and time read back
    // from the same address.
    return QStringLiteral("01,10,03,2A,00,06,0C") + WordHexFields(static_cast<std::uint16_t>(d.year()))
        + WordHexFields(static_cast<std::uint16_t>(d.month())) + WordHexFields(static_cast<std::uint16_t>(d.day()))
        + WordHexFields(static_cast<std::uint16_t>(t.hour())) + WordHexFields(static_cast<std::uint16_t>(t.minute()))
        + WordHexFields(static_cast<std::uint16_t>(t.second()));
}

// Gives an empty list when no selected item needs a read.
QStringList MonitoringReads(const std::array<bool, LogItemCount>& logItems, bool onlyLogThd)
{
    QStringList reads;
    for (const TMonitoringRead& read : MonitoringTable)
        if (read.Wanted(logItems, onlyLogThd))
            reads += QString::fromLatin1(read.Request);
    return reads;
}

} // namespace Quorva
