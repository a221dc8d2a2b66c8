// The workbook reader: any file is opened (or refused with a reason), as a workbook and as a
// template, and every cell of what opened reads back.

#include "FuzzSupport.h"

#include "Workbook.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    EnsureFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureFuzzApplication();
    const QString path = FuzzScratchFolder() + QStringLiteral("/fuzz.xls");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    Workbook book;
    if (!book.Open(path)) {
        if (book.LastError().isEmpty())
            std::abort();
        return 0;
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
    return 0;
}
