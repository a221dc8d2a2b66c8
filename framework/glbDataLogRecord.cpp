/*
 * Works out where each listed register's value lies in a log record and how its column is titled.
 * DataLogRecordLayout first reduces the register list to the columns of one block, then repeats
 * them for each block suffix with shifted offsets. ValueWords later uses the resulting Items and
 * RecordWords to cut one column's words out of a raw record.
 */
#include "glbDataLogRecord.h"

#include <algorithm>

std::span<const std::uint16_t> TDataLogRecordLayout::ValueWords(const std::uint16_t* record, int item) const
{
    if (item < 0 || item >= Items.size())
        return {};
    const TDataLogItemPlace& p = Items[item];
    if (!p.Named || p.Offset + p.Words > RecordWords)
        return {};
    // The span points into the caller's record, which must hold RecordWords words and outlive it.
    return { record + p.Offset, static_cast<std::size_t>(p.Words) };
}

QString DataLogRegisterTitle(std::uint16_t reg)
{
    return QStringLiteral("%1").arg(reg, 4, 16, QLatin1Char('0')).toUpper();
}

TDataLogRecordLayout DataLogRecordLayout(std::span<const std::uint16_t> listed, const TDataLogCatalogue& catalogue,
    const QStringList& leadTitles, int leadWords, int trailWords, int recordBytes, const QStringList& blockSuffixes)
{
    // One block's columns: title and place within the block.
    struct TColumn {
        QString Title;
        TDataLogItemPlace Place;
    };
    QVector<TColumn> columns;
    const int count = static_cast<int>(listed.size());
    // Whether the `words` registers from `k` on are reg, reg + 1, ... (the item's further registers).
    const auto follows = [&listed, count](int k, int words) {
        for (int w = 1; w < words; ++w)
            if (k + w >= count || listed[static_cast<std::size_t>(k + w)] != listed[static_cast<std::size_t>(k)] + w)
                return false;
        return true;
    };
    for (int k = 0; k < count;) {
        const std::uint16_t reg = listed[static_cast<std::size_t>(k)];
        if (reg == 0) {
            ++k;
            continue;
        }
        const QString name = catalogue.Name ? catalogue.Name(reg) : QString();
        const int width = std::clamp(catalogue.Words ? catalogue.Words(reg) : 1, 1, 2);
        // With a width of 2, the list 10, 11 makes one two-word item; in 10, 12 the 10 becomes a
        // one-word column without its name, and 12 starts a column of its own.
        const int words = follows(k, width) ? width : 1;
        TColumn c;
        c.Place.Register = reg;
        c.Place.Offset = k;
        c.Place.Words = words;
        c.Place.Named = !name.isEmpty() && words == width;
        c.Title = c.Place.Named ? name : DataLogRegisterTitle(reg);
        columns += c;
        k += words;
    }

    TDataLogRecordLayout layout;
    layout.Titles = leadTitles;
    layout.LeadColumns = static_cast<int>(leadTitles.size());
    const QStringList suffixes = blockSuffixes.isEmpty() ? QStringList { QString() } : blockSuffixes;
    for (int block = 0; block < suffixes.size(); ++block)
        for (const TColumn& c : columns) {
            layout.Titles += c.Title + suffixes[block];
            TDataLogItemPlace p = c.Place;
            // With 4 leading words and a list of 10, the item at list place 3 lies at word 7 in
            // block 0 and at word 17 in block 1.
            p.Offset += leadWords + block * count;
            layout.Items += p;
        }
    const int listedWords = leadWords + static_cast<int>(suffixes.size()) * count + trailWords;
    // A record is never shorter than its number and time stamp.
    layout.RecordWords = recordBytes > 0 ? std::max(recordBytes / 2, leadWords + trailWords) : listedWords;
    return layout;
}
