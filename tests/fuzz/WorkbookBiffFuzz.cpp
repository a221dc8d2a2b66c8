// The workbook reader's record layer: the input is a workbook stream (BIFF8 records), put into a
// well-formed compound file as our writer makes them, then opened as a user's file is. The compound
// layer itself is fuzzed by the workbook target.

#include "FuzzSupport.h"

#include "Workbook.h"
#include "WorkbookBiff.h"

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
    const QString path = FuzzScratchFolder() + QStringLiteral("/biff.xls");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        // Below 4096 bytes a stream belongs in the mini stream, which our writer does not make: pad as it does.
        QByteArray stream(reinterpret_cast<const char*>(data), qsizetype(size));
        if (stream.size() < 4096)
            stream.append(QByteArray(4096 - stream.size(), '\0'));
        QString error;
        if (!WriteCompoundFile(file, stream, &error))
            return 0;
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
