#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <span>

// How a meter keeps a data-log record: its leading words (record number, time stamp), then one
// word per register of the log's list, in list order (a log of averages, maxima and minima holds
// the list once per block), then its trailing words; the record's size is the meter's. Every
// listed register keeps its place whether or not the program has a name for it, so one register
// the program does not know never moves the values of the others.

// What a family knows of the registers its logs can list.
struct TDataLogCatalogue {
    // The column title of the item that begins at `reg`; empty for a register the program does
    // not name.
    std::function<QString(std::uint16_t)> Name;
    // The registers the item that begins at `reg` takes (1 or 2).
    std::function<int(std::uint16_t)> Words;
};

// Where one column's value lies in a record.
struct TDataLogItemPlace {
    std::uint16_t Register = 0;
    int Offset = 0; // words from the record's first word
    int Words = 1;
    bool Named = false; // false: a register the program does not name; its cell stays empty
};

struct TDataLogRecordLayout {
    QStringList Titles; // the leading columns' titles, then one per item column
    QVector<TDataLogItemPlace> Items; // per item column
    int LeadColumns = 0;
    int RecordWords = 0;

    // The words of item column `item` of a record of RecordWords words; empty for an unnamed
    // register and for an item that does not lie wholly inside the record.
    std::span<const std::uint16_t> ValueWords(const std::uint16_t* record, int item) const;
};

// The layout of a log's records.
// `listed`: the log's register list as the meter gives it. A named item takes its register and,
// when they follow in the list, its further registers; any other register (one the program does
// not name, a lone half of a two-register item) is a column titled by its register in hex and
// takes the registers of its width that follow it in the list; register 0 is skipped by its
// place. `leadTitles`/`leadWords`: the columns and words before the items; `trailWords` after
// them. `blockSuffixes`: one per block of a log that holds the list more than once, appended to
// the titles. `recordBytes`: the meter's record size; when it is not known (0 or less) the size
// the list gives.
TDataLogRecordLayout DataLogRecordLayout(std::span<const std::uint16_t> listed, const TDataLogCatalogue& catalogue,
    const QStringList& leadTitles, int leadWords, int trailWords, int recordBytes,
    const QStringList& blockSuffixes = {});
// "1234": the title of a register the program does not name.
QString DataLogRegisterTitle(std::uint16_t reg);
