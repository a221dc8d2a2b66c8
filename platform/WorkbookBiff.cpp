#include "WorkbookBiff.h"

#include <QIODevice>

#include <cmath>
#include <cstring>

namespace {

constexpr int MaxRecordData = 8224;

void Put16(QByteArray& b, quint32 v)
{
    const char bytes[2] = { char(v & 0xFF), char((v >> 8) & 0xFF) };
    b.append(bytes, 2);
}

void Put32(QByteArray& b, quint32 v)
{
    const char bytes[4] = { char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF) };
    b.append(bytes, 4);
}

void Set32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void Record(QByteArray& b, quint16 type, const QByteArray& body)
{
    Put16(b, type);
    Put16(b, quint32(body.size()));
    b.append(body);
}

QByteArray Body16(std::initializer_list<quint32> values)
{
    QByteArray body;
    for (quint32 v : values)
        Put16(body, v);
    return body;
}

bool IsAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

// Characters of a string: one byte each when all are ASCII, else UTF-16LE.
void PutChars(QByteArray& b, const QString& s, bool wide)
{
    for (QChar c : s) {
        if (wide)
            Put16(b, c.unicode());
        else
            b.append(char(c.unicode()));
    }
}

// A string with a 1-byte length (sheet and font names).
QByteArray ShortString(const QString& s)
{
    QByteArray b;
    const bool wide = !IsAscii(s);
    b.append(char(s.size()));
    b.append(char(wide ? 1 : 0));
    PutChars(b, s, wide);
    return b;
}

QByteArray Bof(quint16 kind)
{
    QByteArray body = Body16({ 0x0600, kind, 0x0DBB, 0x07CC });
    Put32(body, 0);
    Put32(body, 6);
    return body;
}

QByteArray Font()
{
    QByteArray body = Body16({ 200, 0, 0x7FFF, 400, 0 });
    body.append(char(0)); // underline
    body.append(char(0)); // family
    body.append(char(0)); // character set
    body.append(char(0));
    body.append(ShortString(QStringLiteral("Arial")));
    return body;
}

// Style and cell formats as the spreadsheet application writes them for the default style.
QByteArray Xf(bool style, bool unusedAttributesFlag)
{
    QByteArray body = Body16({ 0, 0, style ? 0xFFF5u : 0x0001u });
    body.append(char(0x20)); // bottom aligned
    body.append(char(0));
    body.append(char(0));
    body.append(char(unusedAttributesFlag ? 0xF4 : 0));
    Put32(body, 0);
    Put32(body, 0);
    Put16(body, 0x20C0);
    return body;
}

// The SST with its CONTINUE records; string positions (stream offset, offset in its record) go to buckets.
void PutSst(QByteArray& b, const QStringList& strings, quint32 totalUses, QByteArray* extSst)
{
    const int perBucket = std::max<int>(8, int(strings.size() / 1000) + 1);
    Put16(*extSst, quint32(perBucket));

    qsizetype recordStart = b.size();
    quint16 recordType = 0x00FC;
    Put16(b, recordType);
    Put16(b, 0);
    Put32(b, totalUses);
    Put32(b, quint32(strings.size()));
    auto room = [&] { return MaxRecordData - int(b.size() - recordStart - 4); };
    auto closeRecord = [&] { Set32(b, recordStart, recordType | quint32(b.size() - recordStart - 4) << 16); };
    auto startContinue = [&] {
        closeRecord();
        recordStart = b.size();
        recordType = 0x003C;
        Put16(b, recordType);
        Put16(b, 0);
    };

    for (qsizetype i = 0; i < strings.size(); ++i) {
        const QString& s = strings.at(i);
        const bool wide = !IsAscii(s);
        const int charSize = wide ? 2 : 1;
        // The header and the first character (two units: a surrogate pair) never part, and a string spans two
        // records at most: libfreexl reads no further than the next record.
        const int bytes = int(s.size()) * charSize;
        const bool nothingYet = b.size() - recordStart == (recordType == 0x00FC ? 12 : 4);
        if (room() < 3 + 2 * charSize || (3 + bytes + 2 > room() + MaxRecordData - 1 && !nothingYet))
            startContinue();
        if (i % perBucket == 0) {
            Put32(*extSst, quint32(b.size()));
            Put16(*extSst, quint32(b.size() - recordStart));
            Put16(*extSst, 0);
        }
        Put16(b, quint32(s.size()));
        b.append(char(wide ? 1 : 0));
        qsizetype done = 0;
        while (done < s.size()) {
            qsizetype fit = std::min<qsizetype>(s.size() - done, room() / charSize);
            if (done + fit < s.size() && s.at(done + fit - 1).isHighSurrogate())
                --fit; // readers decode each record's part on its own
            PutChars(b, s.mid(done, fit), wide);
            done += fit;
            if (done < s.size()) {
                // A string that goes on in the next record repeats its character width there.
                startContinue();
                b.append(char(wide ? 1 : 0));
            }
        }
    }
    closeRecord();
}

// An RK value when the number fits one exactly, else none.
bool RkValue(double v, quint32* rk)
{
    const double limit = 536870911.0; // 2^29 - 1
    if (v == std::floor(v) && std::fabs(v) <= limit) {
        *rk = (quint32(qint32(v)) << 2) | 2;
        return true;
    }
    const double hundred = v * 100;
    if (hundred == std::floor(hundred) && std::fabs(hundred) <= limit && double(qint32(hundred)) / 100 == v) {
        *rk = (quint32(qint32(hundred)) << 2) | 3;
        return true;
    }
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    if ((bits & 0x3FFFFFFFFull) == 0) {
        *rk = quint32(bits >> 32);
        return true;
    }
    return false;
}

void PutSheet(QByteArray& b, const Workbook::Sheet& sheet, const std::vector<qint32>& sstIndex, bool first)
{
    Record(b, 0x0809, Bof(0x0010));
    Record(b, 0x000D, Body16({ 1 })); // automatic calculation
    Record(b, 0x000C, Body16({ 100 }));
    Record(b, 0x000F, Body16({ 1 })); // A1 references
    Record(b, 0x0055, Body16({ 8 })); // default column width

    quint32 lastColumn = 0;
    for (const auto& row : sheet.Rows)
        lastColumn = std::max<quint32>(lastColumn, quint32(row.size()));
    QByteArray dimensions;
    Put32(dimensions, 0);
    Put32(dimensions, quint32(sheet.Rows.size()));
    Put16(dimensions, 0);
    Put16(dimensions, lastColumn);
    Put16(dimensions, 0);
    Record(b, 0x0200, dimensions);

    // Cells are the bulk of a file: each record is put together in place rather than appended piecewise.
    constexpr quint32 cellXf = 16;
    qsizetype cells = 0;
    for (const auto& row : sheet.Rows)
        cells += qsizetype(row.size());
    b.reserve(b.size() + cells * 18 + 64);
    for (size_t r = 0; r < sheet.Rows.size(); ++r) {
        const auto& row = sheet.Rows[r];
        for (size_t c = 0; c < row.size(); ++c) {
            const Workbook::StoredCell& cell = row[c];
            if (cell.Kind == WorkbookCell::Type::Blank)
                continue;
            uchar record[18];
            auto set16 = [&](int at, quint32 v) {
                record[at] = uchar(v);
                record[at + 1] = uchar(v >> 8);
            };
            auto set32 = [&](int at, quint32 v) {
                set16(at, v);
                set16(at + 2, v >> 16);
            };
            set16(4, quint32(r));
            set16(6, quint32(c));
            set16(8, cellXf);
            quint32 rk = 0;
            int size = 14;
            if (cell.Kind == WorkbookCell::Type::Text) {
                set16(0, 0x00FD);
                set32(10, quint32(sstIndex[size_t(cell.StringIndex)]));
            } else if (RkValue(cell.Number, &rk)) {
                set16(0, 0x027E);
                set32(10, rk);
            } else {
                quint64 bits;
                std::memcpy(&bits, &cell.Number, sizeof bits);
                set16(0, 0x0203);
                set32(10, quint32(bits));
                set32(14, quint32(bits >> 32));
                size = 18;
            }
            set16(2, quint32(size - 4));
            b.append(reinterpret_cast<const char*>(record), size);
        }
    }

    QByteArray window2 = Body16({ first ? 0x06B6u : 0x00B6u, 0, 0, 64, 0, 0, 0 });
    Put32(window2, 0);
    Record(b, 0x023E, window2);
    Record(b, 0x000A, {});
}

} // namespace

QByteArray BuildBiffWorkbookStream(const std::vector<Workbook::Sheet>& sheets, const QStringList& strings)
{
    // Only the strings that cells still use go into the file, in the order the cells meet them.
    std::vector<qint32> sstIndex(size_t(strings.size()), -1);
    QStringList sst;
    quint32 totalUses = 0;
    for (const auto& sheet : sheets)
        for (const auto& row : sheet.Rows)
            for (const auto& cell : row)
                if (cell.Kind == WorkbookCell::Type::Text) {
                    ++totalUses;
                    qint32& index = sstIndex[size_t(cell.StringIndex)];
                    if (index < 0) {
                        index = qint32(sst.size());
                        sst.append(strings.at(cell.StringIndex));
                    }
                }

    QByteArray b;
    Record(b, 0x0809, Bof(0x0005));
    Record(b, 0x00E1, Body16({ 0x04B0 })); // interface header
    Record(b, 0x00C1, Body16({ 0 }));
    Record(b, 0x00E2, {});
    QByteArray access = ShortString(QStringLiteral("Logrift"));
    access.insert(1, char(0)); // the user name has a 2-byte length
    access.append(QByteArray(112 - access.size(), ' '));
    Record(b, 0x005C, access);
    Record(b, 0x0042, Body16({ 0x04B0 })); // code page: UTF-16
    Record(b, 0x0161, Body16({ 0 }));
    QByteArray tabs;
    for (size_t i = 0; i < sheets.size(); ++i)
        Put16(tabs, quint32(i + 1));
    Record(b, 0x013D, tabs);
    Record(b, 0x009C, Body16({ 14 }));
    Record(b, 0x0019, Body16({ 0 })); // no window protection
    Record(b, 0x0012, Body16({ 0 })); // no protection
    Record(b, 0x0013, Body16({ 0 })); // no password
    Record(b, 0x01AF, Body16({ 0 }));
    Record(b, 0x01BC, Body16({ 0 }));
    Record(b, 0x0040, Body16({ 0 }));
    Record(b, 0x008D, Body16({ 0 }));
    Record(b, 0x003D, Body16({ 0x0168, 0x001E, 0x3A5C, 0x2328, 0x0038, 0, 0, 1, 0x0258 }));
    Record(b, 0x0022, Body16({ 0 })); // 1900 date system
    Record(b, 0x000E, Body16({ 1 }));
    Record(b, 0x01B7, Body16({ 0 }));
    Record(b, 0x00DA, Body16({ 0 }));
    for (int i = 0; i < 5; ++i) // font index 4 does not exist: five records make fonts 0-3 and 5
        Record(b, 0x0031, Font());
    for (int i = 0; i < 16; ++i)
        Record(b, 0x00E0, Xf(true, i > 0));
    Record(b, 0x00E0, Xf(false, false));
    QByteArray style = Body16({ 0x8000 });
    style.append(char(0)); // built-in "Normal"
    style.append(char(0xFF));
    Record(b, 0x0293, style);
    Record(b, 0x0160, Body16({ 1 }));

    std::vector<qsizetype> sheetOffsetAt;
    for (const auto& sheet : sheets) {
        QByteArray body;
        Put32(body, 0);
        body.append(char(0)); // visible
        body.append(char(0)); // worksheet
        body.append(ShortString(sheet.Name));
        sheetOffsetAt.push_back(b.size() + 4);
        Record(b, 0x0085, body);
    }
    Record(b, 0x008C, Body16({ 1, 1 }));

    QByteArray extSst;
    PutSst(b, sst, totalUses, &extSst);
    Record(b, 0x00FF, extSst);
    Record(b, 0x000A, {});

    for (size_t i = 0; i < sheets.size(); ++i) {
        Set32(b, sheetOffsetAt[i], quint32(b.size()));
        PutSheet(b, sheets[i], sstIndex, i == 0);
    }
    // Streams below 4096 bytes would belong in the mini stream: pad instead.
    if (b.size() < 4096)
        b.append(QByteArray(4096 - b.size(), '\0'));
    return b;
}

bool WriteCompoundFile(QIODevice& out, const QByteArray& stream, QString* error)
{
    constexpr quint32 SectorSize = 512;
    constexpr quint32 FreeSector = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSector = 0xFFFFFFFD,
                      DifatSector = 0xFFFFFFFC, NoStream = 0xFFFFFFFF;
    constexpr quint32 PerSector = SectorSize / 4;
    if (stream.size() > 0x7FFFFE00) {
        *error = QStringLiteral("The workbook is too large for an Excel 97-2003 file.");
        return false;
    }

    const quint32 streamSectors = quint32((stream.size() + SectorSize - 1) / SectorSize);
    const quint32 directorySector = streamSectors;
    quint32 fatSectors = 1, difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > 109 ? (fatSectors - 109 + PerSector - 2) / (PerSector - 1) : 0;
        const quint32 needed = (streamSectors + 1 + fatSectors + difatSectors + PerSector - 1) / PerSector;
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }
    const quint32 firstFat = directorySector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    Put16(header, 0x003E);
    Put16(header, 0x0003);
    Put16(header, 0xFFFE);
    Put16(header, 9); // 512-byte sectors
    Put16(header, 6);
    header.append(QByteArray(6, '\0'));
    Put32(header, 0); // directory sectors (always 0 in version 3)
    Put32(header, fatSectors);
    Put32(header, directorySector);
    Put32(header, 0);
    Put32(header, 4096); // mini stream cut-off
    Put32(header, EndOfChain);
    Put32(header, 0);
    Put32(header, difatSectors ? firstDifat : EndOfChain);
    Put32(header, difatSectors);
    for (quint32 i = 0; i < 109; ++i)
        Put32(header, i < fatSectors ? firstFat + i : FreeSector);

    auto write = [&](const QByteArray& bytes) {
        const qint64 written = out.write(bytes);
        if (written == bytes.size())
            return true;
        // A full disk cuts the write short without a reason of its own.
        *error = written < 0 ? out.errorString()
                             : QStringLiteral("the disk is full or the file may not grow: %1 of %2 bytes were written")
                                   .arg(written)
                                   .arg(bytes.size());
        return false;
    };
    if (!write(header))
        return false;
    if (!write(stream))
        return false;
    if (stream.size() % SectorSize && !write(QByteArray(SectorSize - stream.size() % SectorSize, '\0')))
        return false;

    QByteArray directory;
    auto entry = [&](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            Put16(e, c.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        Put16(e, name.isEmpty() ? 0 : quint32(name.size() + 1) * 2);
        e.append(char(type));
        e.append(char(name.isEmpty() ? 0 : 1)); // black
        Put32(e, NoStream);
        Put32(e, NoStream);
        Put32(e, child);
        e.append(QByteArray(16 + 4 + 8 + 8, '\0'));
        Put32(e, start);
        Put32(e, size);
        Put32(e, 0);
        directory.append(e);
    };
    entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    entry(QStringLiteral("Workbook"), 2, NoStream, 0, quint32(stream.size()));
    entry(QString(), 0, NoStream, 0, 0);
    entry(QString(), 0, NoStream, 0, 0);
    if (!write(directory))
        return false;

    QByteArray fat;
    fat.reserve(qsizetype(fatSectors) * SectorSize);
    for (quint32 s = 0; s < streamSectors; ++s)
        Put32(fat, s + 1 < streamSectors ? s + 1 : EndOfChain);
    Put32(fat, EndOfChain); // directory
    for (quint32 i = 0; i < fatSectors; ++i)
        Put32(fat, FatSector);
    for (quint32 i = 0; i < difatSectors; ++i)
        Put32(fat, DifatSector);
    while (quint32(fat.size()) < fatSectors * SectorSize)
        Put32(fat, FreeSector);
    if (!write(fat))
        return false;

    QByteArray difat;
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 i = 0; i < PerSector - 1; ++i) {
            const quint32 fatIndex = 109 + d * (PerSector - 1) + i;
            Put32(difat, fatIndex < fatSectors ? firstFat + fatIndex : FreeSector);
        }
        Put32(difat, d + 1 < difatSectors ? firstDifat + d + 1 : EndOfChain);
    }
    return write(difat);
}
