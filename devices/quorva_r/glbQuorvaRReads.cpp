/*
 * Holds the request texts for the pages of the device window and hands them out either all at once
 * or one per step of a polling rotation. Both tables store a page's requests as one string, which
 * Split cuts into a list. TakeCyclicRead walks the list cached by CyclicReads, while the caller
 * keeps the position in step. ClockWrite builds the command that sets the meter clock.
 */
#include "glbQuorvaRReads.h"

#include "glbMain.h"

namespace QuorvaR {

namespace {

// One row per page: its requests, blank-separated.
struct TPageRow {
    // Rows are found by this number, not by their place in the table. Page 42 has a row here and
    // another in PollRows.
    int Page;
    const char* Reads;
};

const TPageRow PageReadRows[] = {
    { 42, "00,03,05,2D,00,03" },
    { 43, "00,03,10,00,00,13 00,03,10,1A,00,03" },
    { 44, "00,03,10,09,00,16" },
    { 45, "00,03,10,13,00,07 00,03,10,40,00,02" },
    { 46, "00,03,10,28,00,14 00,03,10,3E,00,02" },
    { 47, "00,03,10,86,00,4B 00,03,10,D1,00,4C 00,03,11,1C,00,4B 00,03,11,67,00,4C" },
    { 48, "00,03,10,1D,00,08 00,03,10,3D,00,01 00,03,14,F0,00,50 00,03,10,25,00,01" },
    { 49, "00,03,32,A8,00,16" },
    { 50, "00,03,10,15,00,01 00,03,10,27,00,02" },
};

// Cyclic reads of the Readings pages 0-42: the first read, then the rotation.
const char* const PollRows[FirstSettingsPage] = {
    /* 0 metering */ "00,03,40,00,00,42",
    /* 1 relays, inputs */ "00,01,00,00,00,02 00,02,00,00,00,04",
    /* 2 demand */ "00,03,41,1E,00,06 00,03,41,24,00,6C 00,03,41,90,00,56",
    /* 3 THD */ "00,03,40,42,00,08 00,03,40,4A,00,66 00,03,40,B0,00,63",
    /* 4 voltage spectra */ "00,03,40,4A,00,66",
    /* 5 current spectra */ "00,03,40,B0,00,63",
    /* 6 sequence */ "00,03,40,3C,00,04 00,03,44,A8,00,0C",
    /* 7 phase angles */ "00,03,44,B4,00,09",
    /* 8 */ "00,03,11,B2,00,12",
    /* 9 */ "00,03,13,F8,00,32",
    /* 10 */ "00,03,13,98,00,20",
    /* 11 */ "00,03,13,B8,00,20",
    /* 12 */ "00,03,13,D8,00,20",
    // Prior-month TOU pages: the month's time stamp first.
    /* 13 */ "00,03,13,00,00,06 00,03,13,66,00,32",
    /* 14 */ "00,03,13,00,00,06 00,03,13,06,00,20",
    /* 15 */ "00,03,13,00,00,06 00,03,13,26,00,20",
    /* 16 */ "00,03,13,00,00,06 00,03,13,46,00,20",
    /* 17 */ "00,03,14,8A,00,32",
    /* 18 */ "00,03,14,2A,00,20",
    /* 19 */ "00,03,14,4A,00,20",
    /* 20 */ "00,03,14,6A,00,20",
    // Frozen energy pages: the freeze time stamp first.
    /* 21 */ "00,03,11,C4,00,06 00,03,12,EE,00,12",
    /* 22 */ "00,03,11,C4,00,06 00,03,12,BC,00,32",
    /* 23 */ "00,03,11,C4,00,06 00,03,12,5C,00,20",
    /* 24 */ "00,03,11,C4,00,06 00,03,12,7C,00,20",
    /* 25 */ "00,03,11,C4,00,06 00,03,12,9C,00,20",
    /* 26 */ "00,03,11,C4,00,06 00,03,12,2A,00,32",
    /* 27 */ "00,03,11,C4,00,06 00,03,11,CA,00,20",
    /* 28 */ "00,03,11,C4,00,06 00,03,11,EA,00,20",
    /* 29 */ "00,03,11,C4,00,06 00,03,12,0A,00,20",
    /* 30 max/min */ "00,03,41,E6,00,5B 00,03,42,41,00,54 00,03,42,95,00,5B 00,03,42,F0,00,54",
    /* 31 last max/min */
    "00,03,43,44,00,06 00,03,43,4A,00,5B 00,03,43,A5,00,54 00,03,43,F9,00,5B 00,03,44,54,00,54",
    /* 32 */ "00,03,32,CE,00,0A 00,03,32,F6,00,08 00,03,33,94,00,06 00,03,33,5E,00,0A 00,03,33,7C,00,08",
    /* 33 */ "00,03,32,D8,00,0A 00,03,32,FE,00,08 00,03,33,9A,00,06 00,03,33,68,00,0A 00,03,33,84,00,08",
    /* 34 */ "00,03,32,E2,00,0A 00,03,33,06,00,08 00,03,33,A0,00,06 00,03,33,72,00,0A 00,03,33,8C,00,08",
    /* 35 */ "00,03,32,EC,00,0A 00,03,33,0E,00,08",
    /* 36 */
    "00,03,33,AC,00,06 00,03,33,16,00,0A 00,03,33,3E,00,08 00,03,33,20,00,0A 00,03,33,46,00,08 "
    "00,03,33,2A,00,0A 00,03,33,4E,00,08 00,03,33,34,00,0A 00,03,33,56,00,08",
    /* 37 SOE */ "00,03,15,E0,00,50 00,03,16,30,00,51",
    /* 38 alarm log */ "00,03,15,40,00,50 00,03,15,90,00,51",
    // The headers of the five waveform records, 970 registers apart.
    /* 39 */ "00,03,16,80,00,0A 00,03,1A,4A,00,0B 00,03,1E,14,00,0A 00,03,21,DE,00,0B 00,03,25,A8,00,0C",
    /* 40 trend */ "00,03,10,27,00,02",
    /* 41 status */ "00,03,10,46,00,01 00,03,10,78,00,07",
    /* 42 information: identification and the meter clock */ "00,03,04,00,00,0A 00,03,10,80,00,06",
};

QStringList Split(const char* reads)
{
    // The blank is the only separator, so a row written as two joined literals, as for page 36,
    // needs one at the seam; without it two requests would merge into one.
    return QString::fromLatin1(reads).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

QStringList PageReads(int pageIndex)
{
    for (const TPageRow& row : PageReadRows)
        if (row.Page == pageIndex)
            return Split(row.Reads);
    // A page without a row gives an empty list. The first match wins above, so a second row for
    // the same page would have no effect.
    return {};
}

const QStringList& CyclicReads(int pageIndex)
{
    // Split once, on the first call, and kept for the life of the program, so that references can
    // be returned. The static none does the same for a page out of range.
    static const QList<QStringList> rows = [] {
        QList<QStringList> list;
        for (const char* row : PollRows)
            list.append(Split(row));
        return list;
    }();
    static const QStringList none;
    return pageIndex >= 0 && pageIndex < FirstSettingsPage ? rows.at(pageIndex) : none;
}

QString TakeCyclicRead(int pageIndex, int& step)
{
    const QStringList& reads = CyclicReads(pageIndex);
    if (reads.isEmpty())
        return QString();
    // Page 2 has three reads: steps 0, 1 and 2 return them in turn and leave step at 3, which the
    // next call takes back to 0. A step carried over from another page may start in mid-list, so
    // it has to be 0 to begin with a page's first read, such as a time stamp.
    if (step < 1 || step >= reads.size())
        step = 0;
    return reads.at(step++);
}

QString ClockWrite(const QDateTime& now)
{
    // Uses the date and time as the QDateTime shows them, with no time zone conversion.
    return ClockWrite(now.date(), now.time());
}

QString ClockWrite(const QDate& d, const QTime& t)
{
    // Writes six registers from 0x1080, the ones page 42 reads as the meter clock; 0C is their 12
    // data bytes. Both counts must match the six values appended below.
    QString command = QStringLiteral("00,10,10,80,00,06,0C");
    // Both arguments must be valid: an invalid QTime gives -1 for each part, which the cast turns
    // into 65535.
    for (int value : { d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() })
        command += WordHexFields(static_cast<std::uint16_t>(value));
    return command;
}

} // namespace QuorvaR
