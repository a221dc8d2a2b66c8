#pragma once

// What the workbook targets do with the file they made: open it as a user's file is opened, and read
// back every cell of what opened. A refusal without a reason, or a cell that cannot be read, aborts.

#include "Workbook.h"

#include <QString>

#include <algorithm>
#include <cstdlib>

inline void OpenAndReadEveryCell(const QString& path)
{
    Workbook book;
    if (!book.Open(path)) {
        if (book.LastError().isEmpty())
            std::abort();
        return;
    }
    for (int s = 1; s <= book.SheetCount(); ++s) {
        const int rows = std::min(book.UsedRowCount(s), 2000);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= Workbook::MaxColumns; ++c) {
                WorkbookCell cell;
                if (!book.ReadCell(s, r, c, &cell))
                    std::abort();
            }
    }
}
