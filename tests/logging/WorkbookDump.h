/*
 * Turns a workbook into a list of text lines by two separate routes, one through an open Workbook
 * and one through libfreexl on the file path. Both go by sheet, then row, then column, count from
 * 1 and format cells with WorkbookCellLine, so equal contents give equal lists.
 */
#pragma once

#include "Workbook.h"

#include <QFile>
#include <QStringList>

#include <freexl.h>

// Workbooks as lines, one per sheet ("== name") and per non-blank cell ("row,column:N:number" or
// "row,column:T:text"), read by our reader or by libfreexl, so that a test compares every cell of a
// file with what an independent reader finds in it.

inline QString WorkbookCellLine(int row, int column, const WorkbookCell& cell)
{
    const QString where = QStringLiteral("%1,%2:").arg(row).arg(column);
    // Seventeen significant digits tell any two different doubles apart, while 26.125 still prints
    // as "26.125".
    if (cell.Kind == WorkbookCell::Type::Number)
        return where + "N:" + QString::number(cell.Number, 'g', 17);
    return where + "T:" + cell.Text;
}

// Tries every column up to MaxColumns in each used row; a cell that ReadCell refuses gives no
// line.
inline QStringList WorkbookModelDump(Workbook& book)
{
    QStringList lines;
    for (int s = 1; s <= book.SheetCount(); ++s) {
        lines << "== " + book.SheetName(s);
        for (int r = 1; r <= book.UsedRowCount(s); ++r)
            for (int c = 1; c <= Workbook::MaxColumns; ++c) {
                WorkbookCell cell;
                if (book.ReadCell(s, r, c, &cell) && !cell.IsBlank())
                    lines << WorkbookCellLine(r, c, cell);
            }
    }
    return lines;
}

inline QStringList FreexlDump(const QString& path)
{
    const void* handle = nullptr;
    // The failure comes back as the only line, so a comparison with a real dump fails and shows
    // why.
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK)
        return { "freexl cannot open " + path };
    QStringList lines;
    unsigned int sheets = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    for (unsigned int s = 0; s < sheets; ++s) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        freexl_get_worksheet_name(handle, static_cast<unsigned short>(s), &name);
        // The dimensions and cell values below are those of the active sheet, so it must be
        // selected first.
        freexl_select_active_worksheet(handle, static_cast<unsigned short>(s));
        freexl_worksheet_dimensions(handle, &rows, &columns);
        lines << "== " + QString::fromUtf8(name);
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                const int row = int(r) + 1, column = c + 1;
                // Integers and doubles both pass through FromNumber, so a 7 stored either way
                // gives "N:7".
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                    lines << "bad cell";
                else if (v.type == FREEXL_CELL_INT)
                    lines << WorkbookCellLine(row, column, WorkbookCell::FromNumber(v.value.int_value));
                else if (v.type == FREEXL_CELL_DOUBLE)
                    lines << WorkbookCellLine(row, column, WorkbookCell::FromNumber(v.value.double_value));
                else if (v.type != FREEXL_CELL_NULL)
                    lines << WorkbookCellLine(
                        row, column, WorkbookCell::FromText(QString::fromUtf8(v.value.text_value)));
            }
    }
    // The text pointers belong to the handle; fromUtf8 has copied them by now.
    freexl_close(handle);
    return lines;
}
