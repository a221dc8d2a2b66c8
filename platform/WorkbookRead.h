#pragma once

#include "Workbook.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

// Reading of Excel 97-2003 files (BIFF8 in a compound file), our own, so that a damaged or hostile file
// is refused with a reason instead of reaching a parser that trusts it. Every offset, length, count and
// chain of the file is checked before it is followed, and what an open may take is bounded.
namespace WorkbookRead {

// The largest file that is opened at all.
constexpr qint64 MaxFileSize = qint64(256) << 20;
// Cell slots (16 bytes each) the opened sheets may hold together: a row takes one slot for every
// column up to its last value.
constexpr qint64 MaxCellSlots = qint64(24) << 20;
constexpr int MaxSheets = 4096;

struct ReadCell {
    int Row = 0; // 1-based
    int Column = 0; // 1-based
    WorkbookCell Cell;
};

// What a read hands over per cell, sheet by sheet: BeginSheet(name) before the sheet's cells, then
// Cell(...) for each value in the order of the file. A false answer stops the read (the reason is then the
// caller's).
struct Sink {
    std::function<bool(const QString& name)> BeginSheet;
    std::function<bool(const ReadCell& cell)> Cell;
};

// The "Workbook" (or "Book") stream of a compound file held in memory; empty with the reason in *error
// when the file is no compound file, is damaged, or holds no such stream.
QByteArray WorkbookStream(const QByteArray& file, QString* error);

// Walks the worksheets of a BIFF8 workbook stream. False with the reason in *error (empty when the sink
// stopped the read).
bool ReadWorkbookStream(const QByteArray& stream, const Sink& sink, QString* error);

} // namespace WorkbookRead
