// The workbook reader: any file is opened (or refused with a reason), as a workbook and as a
// template, and every cell of what opened reads back.

#include "FuzzSupport.h"

#include "WorkbookFuzz.h"

#include <QFile>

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
    OpenAndReadEveryCell(path);
    return 0;
}
