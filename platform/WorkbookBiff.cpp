#include "WorkbookBiff.h"

#include <QIODevice>

#include <cmath>
#include <cstring>

#include <fcntl.h>

void PutLe16(QByteArray& b, quint32 v)
{
    const char bytes[2] = { char(v & 0xFF), char((v >> 8) & 0xFF) };
    b.append(bytes, 2);
}

void PutLe32(QByteArray& b, quint32 v)
{
    const char bytes[4] = { char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF) };
    b.append(bytes, 4);
}

quint16 GetLe16(const char* p)
{
    return quint16(uchar(p[0]) | uchar(p[1]) << 8);
}

quint32 GetLe32(const char* p)
{
    return quint32(GetLe16(p)) | quint32(GetLe16(p + 2)) << 16;
}

double BiffRkNumber(quint32 rk)
{
    double v = 0;
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

namespace {

constexpr int MaxRecordData = 8224;
constexpr auto Put16 = &PutLe16;
constexpr auto Put32 = &PutLe32;
constexpr auto Get16 = &GetLe16;
constexpr auto Get32 = &GetLe32;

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

constexpr quint32 CellXf = 16;

// The record of a cell holding a shared text (sharedText set) or a number, put together in place: cells
// are the bulk of a file. Answers its size.
int CellRecord(uchar (&record)[18], quint32 row0, quint32 column0, const quint32* sharedText, double number)
{
    auto set16 = [&](int at, quint32 v) {
        record[at] = uchar(v);
        record[at + 1] = uchar(v >> 8);
    };
    auto set32 = [&](int at, quint32 v) {
        set16(at, v);
        set16(at + 2, v >> 16);
    };
    set16(4, row0);
    set16(6, column0);
    set16(8, CellXf);
    quint32 rk = 0;
    int size = 14;
    if (sharedText) {
        set16(0, 0x00FD);
        set32(10, *sharedText);
    } else if (RkValue(number, &rk)) {
        set16(0, 0x027E);
        set32(10, rk);
    } else {
        quint64 bits;
        std::memcpy(&bits, &number, sizeof bits);
        set16(0, 0x0203);
        set32(10, quint32(bits));
        set32(14, quint32(bits >> 32));
        size = 18;
    }
    set16(2, quint32(size - 4));
    return size;
}

// A sheet's records before its DIMENSIONS, and after its cells.
QByteArray SheetStart()
{
    QByteArray b;
    Record(b, 0x0809, Bof(0x0010));
    Record(b, 0x000D, Body16({ 1 })); // automatic calculation
    Record(b, 0x000C, Body16({ 100 }));
    Record(b, 0x000F, Body16({ 1 })); // A1 references
    Record(b, 0x0055, Body16({ 8 })); // default column width
    return b;
}

QByteArray SheetEnd(bool first)
{
    QByteArray b;
    QByteArray window2 = Body16({ first ? 0x06B6u : 0x00B6u, 0, 0, 64, 0, 0, 0 });
    Put32(window2, 0);
    Record(b, 0x023E, window2);
    Record(b, 0x000A, {});
    return b;
}

QByteArray Dimensions(quint32 rows, quint32 columns)
{
    QByteArray dimensions;
    Put32(dimensions, 0);
    Put32(dimensions, rows);
    Put16(dimensions, 0);
    Put16(dimensions, columns);
    Put16(dimensions, 0);
    return dimensions;
}

void PutSheet(QByteArray& b, const Workbook::Sheet& sheet, const std::vector<qint32>& sstIndex, bool first)
{
    b.append(SheetStart());
    quint32 lastColumn = 0;
    for (const auto& row : sheet.Rows)
        lastColumn = std::max<quint32>(lastColumn, quint32(row.size()));
    Record(b, 0x0200, Dimensions(quint32(sheet.Rows.size()), lastColumn));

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
            const quint32 text
                = cell.Kind == WorkbookCell::Type::Text ? quint32(sstIndex[size_t(cell.StringIndex)]) : 0;
            const int size = CellRecord(
                record, quint32(r), quint32(c), cell.Kind == WorkbookCell::Type::Text ? &text : nullptr, cell.Number);
            b.append(reinterpret_cast<const char*>(record), size);
        }
    }
    b.append(SheetEnd(first));
}

// The workbook globals up to their EOF; where each sheet's stream offset is to be put goes to sheetOffsetAt.
QByteArray BiffGlobals(
    const QStringList& names, const QStringList& sst, quint32 totalUses, std::vector<qsizetype>* sheetOffsetAt)
{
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
    for (qsizetype i = 0; i < names.size(); ++i)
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

    for (const QString& name : names) {
        QByteArray body;
        Put32(body, 0);
        body.append(char(0)); // visible
        body.append(char(0)); // worksheet
        body.append(ShortString(name));
        sheetOffsetAt->push_back(b.size() + 4);
        Record(b, 0x0085, body);
    }
    Record(b, 0x008C, Body16({ 1, 1 }));

    QByteArray extSst;
    PutSst(b, sst, totalUses, &extSst);
    Record(b, 0x00FF, extSst);
    Record(b, 0x000A, {});
    return b;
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

    std::vector<qsizetype> sheetOffsetAt;
    QStringList names;
    for (const auto& sheet : sheets)
        names.append(sheet.Name);
    QByteArray b = BiffGlobals(names, sst, totalUses, &sheetOffsetAt);

    for (size_t i = 0; i < sheets.size(); ++i) {
        Set32(b, sheetOffsetAt[i], quint32(b.size()));
        PutSheet(b, sheets[i], sstIndex, i == 0);
    }
    // Streams below 4096 bytes would belong in the mini stream: pad instead.
    if (b.size() < 4096)
        b.append(QByteArray(4096 - b.size(), '\0'));
    return b;
}

namespace {

constexpr quint32 SectorSize = 512;
constexpr quint32 FreeSector = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSector = 0xFFFFFFFD, DifatSector = 0xFFFFFFFC,
                  NoStream = 0xFFFFFFFF;
constexpr quint32 PerSector = SectorSize / 4;
constexpr qint64 MaxStreamSize = 0x7FFFFE00;

// The layout of a compound file whose one stream fills the sectors from 0 on: the directory, the FAT and
// the DIFAT follow it.
struct CompoundLayout {
    quint32 StreamSectors = 0;
    quint32 DirectorySector = 0;
    quint32 FatSectors = 1;
    quint32 DifatSectors = 0;
    quint32 FirstFat = 0;
    quint32 FirstDifat = 0;

    explicit CompoundLayout(qint64 streamSize)
    {
        StreamSectors = quint32((streamSize + SectorSize - 1) / SectorSize);
        DirectorySector = StreamSectors;
        for (;;) {
            DifatSectors = FatSectors > 109 ? (FatSectors - 109 + PerSector - 2) / (PerSector - 1) : 0;
            const quint32 needed = (StreamSectors + 1 + FatSectors + DifatSectors + PerSector - 1) / PerSector;
            if (needed <= FatSectors)
                break;
            FatSectors = needed;
        }
        FirstFat = DirectorySector + 1;
        FirstDifat = FirstFat + FatSectors;
    }
};

} // namespace

QByteArray CompoundHeader(qint64 streamSize)
{
    const CompoundLayout layout(streamSize);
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
    Put32(header, layout.FatSectors);
    Put32(header, layout.DirectorySector);
    Put32(header, 0);
    Put32(header, 4096); // mini stream cut-off
    Put32(header, EndOfChain);
    Put32(header, 0);
    Put32(header, layout.DifatSectors ? layout.FirstDifat : EndOfChain);
    Put32(header, layout.DifatSectors);
    for (quint32 i = 0; i < 109; ++i)
        Put32(header, i < layout.FatSectors ? layout.FirstFat + i : FreeSector);
    return header;
}

QByteArray CompoundTail(qint64 streamSize)
{
    const CompoundLayout layout(streamSize);
    QByteArray tail;
    if (streamSize % SectorSize)
        tail.append(QByteArray(SectorSize - streamSize % SectorSize, '\0'));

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
        tail.append(e);
    };
    entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    entry(QStringLiteral("Workbook"), 2, NoStream, 0, quint32(streamSize));
    entry(QString(), 0, NoStream, 0, 0);
    entry(QString(), 0, NoStream, 0, 0);

    tail.reserve(tail.size() + qsizetype(layout.FatSectors + layout.DifatSectors) * SectorSize);
    for (quint32 s = 0; s < layout.StreamSectors; ++s)
        Put32(tail, s + 1 < layout.StreamSectors ? s + 1 : EndOfChain);
    Put32(tail, EndOfChain); // directory
    for (quint32 i = 0; i < layout.FatSectors; ++i)
        Put32(tail, FatSector);
    for (quint32 i = 0; i < layout.DifatSectors; ++i)
        Put32(tail, DifatSector);
    const qsizetype fatEnd = tail.size()
        - qsizetype(layout.StreamSectors + 1 + layout.FatSectors + layout.DifatSectors) * 4
        + qsizetype(layout.FatSectors) * SectorSize;
    while (tail.size() < fatEnd)
        Put32(tail, FreeSector);

    for (quint32 d = 0; d < layout.DifatSectors; ++d) {
        for (quint32 i = 0; i < PerSector - 1; ++i) {
            const quint32 fatIndex = 109 + d * (PerSector - 1) + i;
            Put32(tail, fatIndex < layout.FatSectors ? layout.FirstFat + fatIndex : FreeSector);
        }
        Put32(tail, d + 1 < layout.DifatSectors ? layout.FirstDifat + d + 1 : EndOfChain);
    }
    return tail;
}

namespace {

// A write of all of bytes, or the reason it fell short.
bool WriteAll(QIODevice& out, const char* data, qint64 size, QString* error)
{
    const qint64 written = out.write(data, size);
    if (written == size)
        return true;
    // A full disk cuts the write short without a reason of its own.
    *error = written < 0 ? out.errorString()
                         : QStringLiteral("the disk is full or the file may not grow: %1 of %2 bytes were written")
                               .arg(written)
                               .arg(size);
    return false;
}

} // namespace

bool WriteCompoundFile(QIODevice& out, const QByteArray& stream, QString* error)
{
    if (stream.size() > MaxStreamSize) {
        *error = QStringLiteral("The workbook is too large for an Excel 97-2003 file.");
        return false;
    }
    const QByteArray header = CompoundHeader(stream.size());
    const QByteArray tail = CompoundTail(stream.size());
    return WriteAll(out, header.constData(), header.size(), error)
        && WriteAll(out, stream.constData(), stream.size(), error)
        && WriteAll(out, tail.constData(), tail.size(), error);
}

// ---- Writing a workbook file row by row ----

namespace {

constexpr qsizetype SpillBytes = qsizetype(1) << 20;
constexpr qint64 SyncBytes = qint64(8) << 20;

QByteArray Bytes32(quint32 v)
{
    QByteArray b;
    Put32(b, v);
    return b;
}

} // namespace

BiffFileWriter::BiffFileWriter(QFileDevice& out)
    : Out(out)
{
    Buffer.reserve(SpillBytes + 16384);
}

bool BiffFileWriter::Spill()
{
    if (!Error.isEmpty())
        return false;
    if (!Buffer.isEmpty() && !WriteAll(Out, Buffer.constData(), Buffer.size(), &Error))
        return false;
    Buffer.clear();
    // A large file goes to the disk as it is written, a few MB behind, rather than piling up as unwritten
    // pages that make every other writer of the system (a log's next record) wait for the disk; its pages
    // then leave the cache.
    const qint64 written = qint64(SectorSize) + StreamSize;
    const int fd = Out.handle();
    if (fd >= 0 && written - Synced >= SyncBytes) {
        ::sync_file_range(fd, Synced, written - Synced, SYNC_FILE_RANGE_WRITE);
        if (Synced >= SyncBytes) {
            const qint64 from = Synced - SyncBytes;
            ::sync_file_range(
                fd, from, SyncBytes, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            ::posix_fadvise(fd, from, SyncBytes, POSIX_FADV_DONTNEED);
        }
        Synced = written - (written - Synced) % SyncBytes;
    }
    return true;
}

bool BiffFileWriter::Put(const char* data, qsizetype size)
{
    Buffer.append(data, size);
    StreamSize += size;
    return Buffer.size() < SpillBytes ? Error.isEmpty() : Spill();
}

bool BiffFileWriter::Begin(const QStringList& sheetNames, const QStringList& sharedTexts)
{
    // The header goes first as a place holder: its figures are known only at the end.
    const QByteArray header(qsizetype(SectorSize), '\0');
    if (!WriteAll(Out, header.constData(), header.size(), &Error))
        return false;
    for (qsizetype i = 0; i < sharedTexts.size(); ++i)
        Shared.insert(sharedTexts.at(i), quint32(i));
    std::vector<qsizetype> at;
    const QByteArray globals = BiffGlobals(sheetNames, sharedTexts, quint32(sharedTexts.size()), &at);
    SheetOffsetAt.assign(at.begin(), at.end());
    return Put(globals.constData(), globals.size());
}

bool BiffFileWriter::BeginSheet()
{
    if (size_t(SheetsDone) >= SheetOffsetAt.size()) {
        Error = QStringLiteral("more sheets were written than announced");
        return false;
    }
    Patches.emplace_back(SheetOffsetAt[size_t(SheetsDone)], Bytes32(quint32(StreamSize)));
    QByteArray b = SheetStart();
    DimensionsAt = StreamSize + b.size() + 4;
    Record(b, 0x0200, Dimensions(0, 0)); // put right at the end of the sheet
    LastRow = 0;
    LastColumn = 0;
    return Put(b.constData(), b.size());
}

bool BiffFileWriter::WriteRow(int row, const std::vector<WorkbookCell>& cells)
{
    if (row < 1 || row > Workbook::MaxRows || row <= LastRow) {
        Error = QStringLiteral("row %1 is out of order").arg(row);
        return false;
    }
    const size_t columns = std::min<size_t>(cells.size(), size_t(Workbook::MaxColumns));
    for (size_t c = 0; c < columns; ++c) {
        const WorkbookCell& cell = cells[c];
        if (cell.Kind == WorkbookCell::Type::Blank)
            continue;
        const bool number = cell.Kind == WorkbookCell::Type::Number && std::isfinite(cell.Number);
        const QString text = number                 ? QString()
            : cell.Kind == WorkbookCell::Type::Text ? cell.Text
                                                    : QStringLiteral("#NUM!"); // as Workbook stores it
        const auto shared = number ? Shared.constEnd() : Shared.constFind(text);
        if (number || shared != Shared.constEnd()) {
            uchar record[18];
            const quint32 index = number ? 0 : shared.value();
            const int size = CellRecord(record, quint32(row - 1), quint32(c), number ? nullptr : &index, cell.Number);
            if (!Put(reinterpret_cast<const char*>(record), size))
                return false;
        } else {
            // Other texts are stored in the cell, as much as a record holds.
            const bool wide = !IsAscii(text);
            const qsizetype chars = std::min<qsizetype>(text.size(), (MaxRecordData - 9) / (wide ? 2 : 1));
            QByteArray body = Body16({ quint32(row - 1), quint32(c), CellXf, quint32(chars) });
            body.append(char(wide ? 1 : 0));
            PutChars(body, text.left(chars), wide);
            QByteArray record;
            Record(record, 0x0204, body);
            if (!Put(record.constData(), record.size()))
                return false;
        }
        LastColumn = std::max(LastColumn, int(c) + 1);
    }
    if (LastColumn > 0)
        LastRow = row;
    return Error.isEmpty();
}

bool BiffFileWriter::EndSheet()
{
    Patches.emplace_back(DimensionsAt, Dimensions(quint32(LastRow), quint32(LastColumn)));
    const QByteArray b = SheetEnd(SheetsDone == 0);
    ++SheetsDone;
    return Put(b.constData(), b.size());
}

bool BiffFileWriter::Finish(QString* error)
{
    auto fail = [&] {
        *error = Error;
        return false;
    };
    if (size_t(SheetsDone) != SheetOffsetAt.size() && Error.isEmpty())
        Error = QStringLiteral("fewer sheets were written than announced");
    // Streams below 4096 bytes would belong in the mini stream: pad instead.
    if (StreamSize < 4096) {
        const QByteArray pad(4096 - StreamSize, '\0');
        Put(pad.constData(), pad.size());
    }
    if (!Spill())
        return fail();
    if (StreamSize > MaxStreamSize) {
        Error = QStringLiteral("The workbook is too large for an Excel 97-2003 file.");
        return fail();
    }
    const QByteArray tail = CompoundTail(StreamSize);
    if (!WriteAll(Out, tail.constData(), tail.size(), &Error))
        return fail();
    for (const auto& [at, bytes] : Patches) {
        if (!Out.seek(qint64(SectorSize) + at) || !WriteAll(Out, bytes.constData(), bytes.size(), &Error)) {
            if (Error.isEmpty())
                Error = Out.errorString();
            return fail();
        }
    }
    const QByteArray header = CompoundHeader(StreamSize);
    if (!Out.seek(0) || !WriteAll(Out, header.constData(), header.size(), &Error) || !Out.flush()) {
        if (Error.isEmpty())
            Error = Out.errorString();
        return fail();
    }
    return true;
}

// ---- Reading a workbook file row by row ----

namespace {

constexpr qint64 ReadAhead = qint64(1) << 18;

double Double64(const char* p)
{
    const quint64 bits = quint64(Get32(p)) | quint64(Get32(p + 4)) << 32;
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

const QString Damaged = QStringLiteral("the file is damaged");

// Characters of a text in a record: false when the record ends before them.
bool Chars(const QByteArray& body, qsizetype& p, quint32 count, bool wide, QString& out)
{
    const qsizetype bytes = qsizetype(count) * (wide ? 2 : 1);
    if (p + bytes > body.size())
        return false;
    out.resize(qsizetype(count));
    for (quint32 i = 0; i < count; ++i)
        out[i] = QChar(wide ? Get16(body.constData() + p + 2 * i) : quint16(uchar(body[p + i])));
    p += bytes;
    return true;
}

// The texts of a shared string table spread over a record and its CONTINUE records: a text's characters
// may go on in the next record, which then starts with the width of the rest.
class SstCursor {
public:
    explicit SstCursor(const std::vector<QByteArray>& parts)
        : Parts(parts)
    {
    }
    bool Byte(quint8& b)
    {
        while (Part < Parts.size() && At >= Parts[Part].size()) {
            ++Part;
            At = 0;
        }
        if (Part >= Parts.size())
            return false;
        b = quint8(Parts[Part][At++]);
        return true;
    }
    bool Skip(qint64 n)
    {
        quint8 b;
        while (n-- > 0)
            if (!Byte(b))
                return false;
        return true;
    }
    bool Text(QString& out)
    {
        quint8 lo, hi, flags;
        if (!Byte(lo) || !Byte(hi) || !Byte(flags))
            return false;
        const quint32 count = quint32(lo) | quint32(hi) << 8;
        quint32 runs = 0, ext = 0;
        if (flags & 0x08) {
            if (!Byte(lo) || !Byte(hi))
                return false;
            runs = quint32(lo) | quint32(hi) << 8;
        }
        if (flags & 0x04) {
            for (int i = 0; i < 4; ++i) {
                if (!Byte(lo))
                    return false;
                ext |= quint32(lo) << (8 * i);
            }
        }
        bool wide = flags & 1;
        out.clear();
        out.reserve(qsizetype(count));
        for (quint32 i = 0; i < count; ++i) {
            if (Part < Parts.size() && At >= Parts[Part].size()) {
                ++Part; // the rest is in the next record, with its width first
                At = 0;
                quint8 width;
                if (!Byte(width))
                    return false;
                wide = width & 1;
            }
            if (!Byte(lo))
                return false;
            hi = 0;
            if (wide && !Byte(hi))
                return false;
            out.append(QChar(quint16(lo | hi << 8)));
        }
        return Skip(4 * qint64(runs) + ext);
    }

private:
    const std::vector<QByteArray>& Parts;
    size_t Part = 0;
    qsizetype At = 0;
};

} // namespace

bool BiffFileReader::Open(const QString& fileName, QString* error)
{
    auto fail = [&](const QString& why) {
        *error = QStringLiteral("Cannot open \"%1\": %2.").arg(fileName, why);
        return false;
    };
    File.setFileName(fileName);
    if (!File.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the file cannot be read"));
    const qint64 fileSize = File.size();
    QByteArray header = File.read(512);
    if (header.size() < 512 || !header.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return fail(QStringLiteral("it is not an Excel 97-2003 workbook"));
    Shift = Get16(header.constData() + 0x1E);
    if (Get16(header.constData() + 0x1C) != 0xFFFE || (Shift != 9 && Shift != 12))
        return fail(Damaged);
    const qint64 sectorSize = qint64(1) << Shift;
    const qint64 sectors = fileSize / sectorSize; // at most this many after the header
    const quint32 perSector = quint32(sectorSize / 4);
    auto readSector = [&](quint32 sector, QByteArray& to) {
        if (qint64(sector) >= sectors || !File.seek((qint64(sector) + 1) << Shift))
            return false;
        to = File.read(sectorSize);
        return to.size() == sectorSize;
    };

    const quint32 fatCount = Get32(header.constData() + 0x2C);
    if (qint64(fatCount) > sectors)
        return fail(Damaged);
    std::vector<quint32> fatSectors;
    for (quint32 i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(Get32(header.constData() + 0x4C + 4 * i));
    quint32 difat = Get32(header.constData() + 0x44);
    QByteArray sector;
    for (qint64 guard = 0; fatSectors.size() < fatCount; ++guard) {
        if (guard > sectors || !readSector(difat, sector))
            return fail(Damaged);
        for (quint32 i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(Get32(sector.constData() + 4 * i));
        difat = Get32(sector.constData() + 4 * (perSector - 1));
    }
    std::vector<quint32> fat;
    fat.reserve(size_t(fatCount) * perSector);
    for (const quint32 s : fatSectors) {
        if (!readSector(s, sector))
            return fail(Damaged);
        for (quint32 i = 0; i < perSector; ++i)
            fat.push_back(Get32(sector.constData() + 4 * i));
    }
    auto chain = [&](quint32 start, std::vector<quint32>& out) {
        out.clear();
        for (quint32 s = start; s != 0xFFFFFFFE;) {
            if (s >= fat.size() || qint64(s) >= sectors || out.size() > fat.size())
                return false;
            out.push_back(s);
            s = fat[s];
        }
        return true;
    };

    std::vector<quint32> directory;
    if (!chain(Get32(header.constData() + 0x30), directory))
        return fail(Damaged);
    qint64 start = -1;
    for (const quint32 s : directory) {
        if (!readSector(s, sector))
            return fail(Damaged);
        for (qint64 e = 0; e + 128 <= sectorSize; e += 128) {
            const char* entry = sector.constData() + e;
            const quint16 nameBytes = Get16(entry + 64);
            if (entry[66] != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            QString name;
            for (int i = 0; i + 2 < nameBytes; i += 2)
                name.append(QChar(Get16(entry + i)));
            if (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0
                || (start < 0 && name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0)) {
                start = Get32(entry + 116);
                Size = Get32(entry + 120);
            }
        }
    }
    if (start < 0)
        return fail(QStringLiteral("it holds no workbook"));
    if (Size < qint64(Get32(header.constData() + 0x38)))
        return fail(QStringLiteral("its workbook is in the mini stream"));
    if (!chain(quint32(start), Chain) || qint64(Chain.size()) * sectorSize < Size)
        return fail(Damaged);
    QString why;
    if (!ReadGlobals(&why))
        return fail(why);
    return true;
}

bool BiffFileReader::Fill()
{
    const qint64 sectorSize = qint64(1) << Shift;
    const size_t first = size_t(Position >> Shift);
    if (first >= Chain.size())
        return false;
    // As many sectors in a row as lie one after the other in the file.
    size_t last = first;
    while (last + 1 < Chain.size() && Chain[last + 1] == Chain[last] + 1
        && qint64(last + 2 - first) * sectorSize <= ReadAhead)
        ++last;
    if (!File.seek((qint64(Chain[first]) + 1) << Shift))
        return false;
    Buffer = File.read(qint64(last + 1 - first) * sectorSize);
    BufferStart = qint64(first) << Shift;
    return Buffer.size() == qint64(last + 1 - first) * sectorSize
        || BufferStart + Buffer.size() >= Size; // the last sector may be cut short in the file
}

bool BiffFileReader::Read(char* to, qint64 size)
{
    if (Position + size > Size)
        return false;
    while (size > 0) {
        if (Position < BufferStart || Position >= BufferStart + Buffer.size()) {
            if (!Fill() || Position >= BufferStart + Buffer.size())
                return false;
        }
        const qint64 n = std::min(size, BufferStart + Buffer.size() - Position);
        std::memcpy(to, Buffer.constData() + (Position - BufferStart), size_t(n));
        to += n;
        size -= n;
        Position += n;
    }
    return true;
}

bool BiffFileReader::Seek(qint64 position)
{
    if (position < 0 || position > Size)
        return false;
    Position = position;
    return true;
}

bool BiffFileReader::NextRecord(quint16& type, QByteArray& body)
{
    char head[4];
    if (!Read(head, 4))
        return false;
    type = Get16(head);
    const quint16 size = Get16(head + 2);
    if (size > MaxRecordData)
        return false;
    body.resize(size);
    return Read(body.data(), size);
}

bool BiffFileReader::ReadGlobals(QString* error)
{
    quint16 type = 0;
    QByteArray body;
    if (!Seek(0) || !NextRecord(type, body) || type != 0x0809 || body.size() < 4 || Get16(body.constData()) != 0x0600
        || Get16(body.constData() + 2) != 0x0005) {
        *error = QStringLiteral("it is not an Excel 97-2003 workbook");
        return false;
    }
    std::vector<QByteArray> sst;
    bool inSst = false;
    auto takeSst = [&] {
        inSst = false;
        if (sst.empty() || sst.front().size() < 8)
            return false;
        const quint32 unique = Get32(sst.front().constData() + 4);
        sst.front().remove(0, 8);
        SstCursor cursor(sst);
        QString text;
        for (quint32 i = 0; i < unique; ++i) {
            if (!cursor.Text(text))
                return false;
            Strings.append(text);
        }
        sst.clear();
        return true;
    };
    while (NextRecord(type, body)) {
        if (inSst && type == 0x003C) {
            sst.push_back(body);
            continue;
        }
        if (inSst && !takeSst()) {
            *error = Damaged;
            return false;
        }
        switch (type) {
        case 0x000A:
            return true;
        case 0x002F:
            *error = QStringLiteral("it is protected by a password");
            return false;
        case 0x0085: {
            if (body.size() < 8) {
                *error = Damaged;
                return false;
            }
            const quint32 offset = Get32(body.constData());
            qsizetype p = 8;
            QString name;
            if (!Chars(body, p, quint8(body[6]), body[7] & 1, name)) {
                *error = Damaged;
                return false;
            }
            if (body[5] == 0) { // a worksheet
                Names.append(name);
                Offsets.push_back(offset);
            }
            break;
        }
        case 0x00FC:
            inSst = true;
            sst.push_back(body);
            break;
        default:
            break;
        }
    }
    *error = Damaged;
    return false;
}

bool BiffFileReader::ReadSheet(
    int sheet, const std::function<bool(int row, std::vector<WorkbookCell>& cells)>& rowOut, QString* error)
{
    error->clear();
    quint16 type = 0;
    QByteArray body;
    if (sheet < 1 || sheet > Names.size() || !Seek(Offsets[size_t(sheet - 1)]) || !NextRecord(type, body)
        || type != 0x0809) {
        *error = Damaged;
        return false;
    }
    std::vector<WorkbookCell> cells;
    int current = 0;
    bool stopped = false;
    auto flush = [&] {
        while (!cells.empty() && cells.back().IsBlank())
            cells.pop_back();
        if (!cells.empty() && !rowOut(current, cells))
            stopped = true;
        cells.clear();
        return !stopped;
    };
    auto put = [&](quint32 row0, quint32 column0, WorkbookCell&& cell) {
        if (column0 >= quint32(Workbook::MaxColumns) || cell.IsBlank()
            || (cell.Kind == WorkbookCell::Type::Text && cell.Text.isEmpty()))
            return true;
        const int row = int(row0) + 1;
        if (row != current) {
            if (row < current) {
                *error = QStringLiteral("its rows are not in order");
                return false;
            }
            if (!flush())
                return false;
            current = row;
        }
        if (cells.size() <= column0)
            cells.resize(column0 + 1);
        cells[column0] = std::move(cell);
        return true;
    };
    auto damaged = [&] {
        *error = Damaged;
        return false;
    };
    int embedded = 0;
    bool pendingString = false;
    quint16 pendingRow = 0, pendingColumn = 0;
    while (NextRecord(type, body)) {
        const qsizetype n = body.size();
        const char* d = body.constData();
        if (type == 0x0809) {
            ++embedded;
            continue;
        }
        if (embedded > 0) {
            embedded -= type == 0x000A ? 1 : 0;
            continue;
        }
        bool ok = true;
        switch (type) {
        case 0x000A:
            return flush();
        case 0x0203: // NUMBER
            if (n < 14)
                return damaged();
            ok = put(Get16(d), Get16(d + 2), WorkbookCell::FromNumber(Double64(d + 6)));
            break;
        case 0x027E: // RK
            if (n < 10)
                return damaged();
            ok = put(Get16(d), Get16(d + 2), WorkbookCell::FromNumber(BiffRkNumber(Get32(d + 6))));
            break;
        case 0x00BD: { // MULRK
            if (n < 6)
                return damaged();
            const quint32 first = Get16(d + 2);
            for (qsizetype k = 0; ok && 4 + 6 * (k + 1) <= n - 2; ++k)
                ok = put(Get16(d), first + quint32(k), WorkbookCell::FromNumber(BiffRkNumber(Get32(d + 6 + 6 * k))));
            break;
        }
        case 0x00FD: { // LABELSST
            if (n < 10)
                return damaged();
            const quint32 index = Get32(d + 6);
            if (index >= quint32(Strings.size()))
                return damaged();
            ok = put(Get16(d), Get16(d + 2), WorkbookCell::FromText(Strings.at(qsizetype(index))));
            break;
        }
        case 0x0204: // LABEL
        case 0x00D6: { // RSTRING
            qsizetype p = 9;
            QString text;
            if (n < 9 || !Chars(body, p, Get16(d + 6), d[8] & 1, text))
                return damaged();
            ok = put(Get16(d), Get16(d + 2), WorkbookCell::FromText(text));
            break;
        }
        case 0x0205: // BOOLERR: a truth value as 0 or 1, an error value as nothing
            if (n < 8)
                return damaged();
            if (d[7] == 0)
                ok = put(Get16(d), Get16(d + 2), WorkbookCell::FromNumber(d[6] ? 1 : 0));
            break;
        case 0x0006: { // FORMULA: its last result
            if (n < 20)
                return damaged();
            if (Get16(d + 12) != 0xFFFF) {
                ok = put(Get16(d), Get16(d + 2), WorkbookCell::FromNumber(Double64(d + 6)));
            } else if (d[6] == 0) {
                pendingString = true;
                pendingRow = Get16(d);
                pendingColumn = Get16(d + 2);
            } else if (d[6] == 1) {
                ok = put(Get16(d), Get16(d + 2), WorkbookCell::FromNumber(d[8] ? 1 : 0));
            }
            break;
        }
        case 0x0207: { // STRING, the text result of the formula before it
            if (!pendingString)
                break;
            pendingString = false;
            qsizetype p = 3;
            QString text;
            if (n < 3 || !Chars(body, p, Get16(d), d[2] & 1, text))
                return damaged();
            ok = put(pendingRow, pendingColumn, WorkbookCell::FromText(text));
            break;
        }
        default:
            break;
        }
        if (!ok)
            return false;
    }
    return damaged();
}
