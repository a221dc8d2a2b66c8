// The workbook reader's record layer: the input is a workbook stream (BIFF8 records), put into a
// well-formed compound file as our writer makes them, then opened as a user's file is. The compound
// layer itself is fuzzed by the workbook target.

#include "FuzzSupport.h"

#include "WorkbookBiff.h"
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
    OpenAndReadEveryCell(path);
    return 0;
}
