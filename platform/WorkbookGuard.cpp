/*
 * Looks for shared-string texts in an .xls workbook that run over more than two records, which
 * libfreexl cannot take. The file is mapped, WorkbookStream copies the workbook stream out of its
 * sector chain, and WorkbookFileProblem then steps through the records of that copy. State carried
 * from record to record says how many strings are still due and how much of a cut text is
 * outstanding. An empty result also covers files that could not be opened, mapped or searched, so
 * it does not prove that a table was examined.
 */
#include "WorkbookGuard.h"

#include <QFile>

#include <cstring>

#include <vector>

namespace {

// Little-endian, put together byte by byte, so p needs no alignment; the caller must know that
// four bytes are there.
quint32 Read32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 Read16(const uchar* p)
{
    return quint16(p[0] | p[1] << 8);
}

// The "Workbook" stream of a compound file in regular sectors; empty when it cannot be found there (then
// libfreexl gives its own verdict).
QByteArray WorkbookStream(const uchar* file, qint64 fileSize)
{
    if (fileSize < 512 || std::memcmp(file, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
        return {};
    const quint16 shift = Read16(file + 0x1E);
    if (shift != 9 && shift != 12)
        return {};
    const qint64 sectorSize = qint64(1) << shift;
    const quint32 perSector = quint32(sectorSize / 4);
    const qint64 sectors = fileSize / sectorSize; // more than can exist: bounds every chain walk
    auto sector = [&](quint32 n) -> const uchar* {
        // Sector 0 follows the header, so with 512-byte sectors it covers bytes 512 to 1023 and
        // needs a file of at least 1024 bytes. Numbers from 0xFFFFFFFA up are markers, not
        // sectors.
        return n < 0xFFFFFFFA && (qint64(n) + 2) * sectorSize <= fileSize ? file + (qint64(n) + 1) * sectorSize
                                                                          : nullptr;
    };

    std::vector<quint32> fatSectors;
    const quint32 fatCount = Read32(file + 0x2C);
    for (quint32 i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(Read32(file + 0x4C + 4 * i));
    quint32 difat = Read32(file + 0x44);
    for (qint64 guard = 0; fatSectors.size() < fatCount && guard < sectors; ++guard) {
        const uchar* d = sector(difat);
        if (!d)
            return {};
        // The last number in the sector is the link to the next one: 512 bytes give 127 table
        // sectors and one link.
        for (quint32 i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(Read32(d + 4 * i));
        difat = Read32(d + 4 * (perSector - 1));
    }
    auto next = [&](quint32 n) -> quint32 {
        if (n / perSector >= fatSectors.size())
            return 0xFFFFFFFE;
        const uchar* f = sector(fatSectors[n / perSector]);
        return f ? Read32(f + 4 * (n % perSector)) : 0xFFFFFFFE;
    };
    auto chain = [&](quint32 start, qint64 size) {
        QByteArray data;
        // A chain that loops would not reach an end marker; the limit on collected data ends the
        // walk.
        for (quint32 n = start; n < 0xFFFFFFFA && data.size() < size && data.size() / sectorSize <= sectors;
             n = next(n)) {
            const uchar* s = sector(n);
            if (!s)
                break;
            data.append(reinterpret_cast<const char*>(s), sectorSize);
        }
        data.truncate(size);
        return data;
    };

    const QByteArray directory = chain(Read32(file + 0x30), sectors * sectorSize);
    const quint32 cutoff = Read32(file + 0x38);
    for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
        const auto* e = reinterpret_cast<const uchar*>(directory.constData() + at);
        // The length at offset 64 is in bytes and includes the terminator: "Workbook" has 18, so
        // 18 / 2 - 1 = 8 characters. The clamp keeps the read inside the 64-byte name field.
        const QString name = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(e), std::max(0, std::min(32, Read16(e + 64) / 2) - 1));
        if (e[66] != 2 || (name != QLatin1String("Workbook") && name != QLatin1String("Book")))
            continue;
        const quint32 size = Read32(e + 120);
        return size < cutoff ? QByteArray() : chain(Read32(e + 116), size);
    }
    return {};
}

} // namespace

// libfreexl assumes that a text of the shared string table spans two records at most and copies past the
// end of its buffer otherwise; this walks the table the way it does and refuses such files beforehand.
QString WorkbookFileProblem(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return {};
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return {};
    const QByteArray stream = WorkbookStream(mapped, file.size());
    // The stream is a copy, so the mapping can go before the walk.
    file.unmap(const_cast<uchar*>(mapped));

    const QString tooLong = QStringLiteral("it holds a text too long for this program to read");
    const auto* s = reinterpret_cast<const uchar*>(stream.constData());
    bool inTable = false;
    quint32 remaining = 0; // strings still to come
    quint32 pendingChars = 0; // characters of a string that goes on in the next record
    quint32 pendingExtra = 0; // and the formatting bytes after them
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = Read16(s + at);
        const qsizetype size = std::min<qsizetype>(Read16(s + at + 2), stream.size() - at - 4);
        const uchar* r = s + at + 4;
        at += 4 + size;
        qsizetype p = 0;
        if (type == 0x00FC && size >= 8) {
            inTable = true;
            remaining = Read32(r + 4);
            p = 8;
        } else if (type == 0x003C && inTable) {
            if (pendingChars) {
                // The continuing record starts with its own option byte, so the rest of a text may
                // have another character width than its beginning.
                const qsizetype bytes = qsizetype(pendingChars) * (size > 0 && (r[0] & 1) ? 2 : 1);
                if (size < 1 || 1 + bytes > size)
                    return tooLong;
                p = 1 + bytes + pendingExtra;
                pendingChars = 0;
                // The break that left this string pending skipped the loop's own decrement, so it
                // is counted here.
                --remaining;
            }
        } else {
            inTable = false;
            continue;
        }
        for (; remaining > 0 && p < size; --remaining) {
            if (p + 3 > size)
                return tooLong;
            const quint32 chars = Read16(r + p);
            const quint8 flags = r[p + 2];
            qsizetype start = p + 3;
            quint32 extra = 0;
            if (flags & 0x08) {
                extra += 4 * (start + 2 <= size ? Read16(r + start) : 0);
                start += 2;
            }
            if (flags & 0x04) {
                extra += start + 4 <= size ? Read32(r + start) : 0;
                start += 4;
            }
            if (start > size)
                return tooLong;
            const qsizetype bytes = qsizetype(chars) * ((flags & 1) ? 2 : 1);
            if (bytes > size - start) {
                // With 10 wide characters and 7 bytes left, 3 fit and 7 stay pending; the odd byte
                // is not counted. The result is above zero whenever this branch is taken, so
                // pendingChars doubles as the flag for a cut text.
                pendingChars = quint32(chars - ((flags & 1) ? (size - start) / 2 : size - start));
                pendingExtra = extra;
                break;
            }
            p = start + bytes + extra;
        }
    }
    return {};
}
