/*
 * Reads the cells of an Excel 97-2003 workbook held in memory and hands them to a sink.
 * WorkbookStream takes the workbook stream out of the compound file, and ReadWorkbookStream parses
 * that stream in a second step. ReadGlobals goes first, because cells refer by index to the
 * strings, formats and date system it collects; SheetReader then goes through the sheets and emits
 * cells as it meets them. Failure is a false or empty result with a reason in *error, except that
 * a stop asked for by the sink leaves *error empty.
 */
#include "WorkbookRead.h"
#include "WorkbookBiff.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace WorkbookRead {

namespace {

const QString NotAWorkbook = QStringLiteral("it is not an Excel 97-2003 workbook");
const QString Damaged = QStringLiteral("the file is damaged");

quint32 Get32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 Get16(const uchar* p)
{
    return quint16(p[0] | p[1] << 8);
}

constexpr quint32 EndOfChain = 0xFFFFFFFE;

// The compound file: its sectors, allocation table and chains, every step checked.
class CompoundFile {
public:
    // Keeps a reference and a raw pointer into the file's bytes, so the array must outlive this
    // object and stay unchanged.
    CompoundFile(const QByteArray& file)
        : File(file)
        , Data(reinterpret_cast<const uchar*>(file.constData()))
    {
    }

    // Must succeed before Stream is called, which relies on the sector size, the table and the
    // directory set here.
    bool Load(QString* error);
    QByteArray Stream(const QString& name, QString* error);

private:
    // Sector n, padded with zeros when the file ends inside it; nullptr beyond the file.
    const uchar* Sector(quint32 n);
    // The sectors of a chain, in order; false for a chain that leaves the file or the table, loops, or
    // ends early (when `bytes` is given: before covering that many bytes).
    bool Chain(quint32 start, const std::vector<quint32>& table, quint32 limit, std::vector<quint32>& out, qint64 bytes,
        qint64 unit);

    const QByteArray& File;
    const uchar* Data;
    qint64 SectorSize = 512;
    // Sectors after the header, with a partly filled last one counted in.
    quint32 SectorCount = 0;
    // Entry n holds the number of the sector that follows sector n in its chain.
    std::vector<quint32> Fat;
    // Backs the pointer that Sector returns for a cut last sector; asking for that sector again
    // replaces the buffer.
    QByteArray LastPadded;
    QByteArray Directory;
};

const uchar* CompoundFile::Sector(quint32 n)
{
    if (n >= SectorCount)
        return nullptr;
    const qint64 at = (qint64(n) + 1) * SectorSize;
    if (at + SectorSize <= File.size())
        return Data + at;
    // For a file of 1600 bytes with 512-byte sectors, sector 2 starts at 1536: 64 bytes are real
    // and 448 zeros are added.
    LastPadded = File.mid(at);
    LastPadded.append(QByteArray(SectorSize - LastPadded.size(), '\0'));
    return reinterpret_cast<const uchar*>(LastPadded.constData());
}

// Follows the links in `table` from `start`; `limit` is how many units of `unit` bytes exist, and
// a number at or above it fails. With bytes = 1000 and unit = 512 the walk stops after two units
// without looking for the end marker. With bytes = -1 it has to reach that marker.
bool CompoundFile::Chain(quint32 start, const std::vector<quint32>& table, quint32 limit, std::vector<quint32>& out,
    qint64 bytes, qint64 unit)
{
    out.clear();
    std::vector<bool> seen(limit, false);
    for (quint32 n = start; n != EndOfChain;) {
        if (bytes >= 0 && qint64(out.size()) * unit >= bytes)
            return true; // what follows is not needed
        if (n >= limit || n >= table.size() || seen[n])
            return false;
        // A unit met twice means a loop, which would otherwise keep the walk going without end.
        seen[n] = true;
        out.push_back(n);
        n = table[n];
    }
    return bytes < 0 || qint64(out.size()) * unit >= bytes;
}

bool CompoundFile::Load(QString* error)
{
    if (File.size() < 512 || std::memcmp(Data, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) {
        *error = NotAWorkbook;
        return false;
    }
    const quint16 shift = Get16(Data + 0x1E);
    // The exponent at 0x20 must be 6, since Stream cuts the mini stream into pieces of 2^6 = 64
    // bytes.
    if (Get16(Data + 0x1C) != 0xFFFE || (shift != 9 && shift != 12) || Get16(Data + 0x20) != 6) {
        *error = NotAWorkbook;
        return false;
    }
    SectorSize = qint64(1) << shift;
    if (File.size() <= SectorSize) {
        *error = Damaged;
        return false;
    }
    // Rounds up: 1600 bytes with 512-byte sectors leave 1088 after the header, which makes 3
    // sectors.
    SectorCount = quint32((File.size() - SectorSize + SectorSize - 1) / SectorSize);
    const quint32 perSector = quint32(SectorSize / 4);

    // The allocation table's sectors: 109 in the header, the rest in a chain of DIFAT sectors.
    const quint32 fatCount = Get32(Data + 0x2C);
    // A table cannot have more sectors than the file; this also ties the memory reserved below to
    // the file's size.
    if (fatCount == 0 || fatCount > SectorCount) {
        *error = Damaged;
        return false;
    }
    std::vector<quint32> fatSectors;
    for (quint32 i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(Get32(Data + 0x4C + 4 * i));
    std::vector<bool> seenDifat(SectorCount, false);
    for (quint32 d = Get32(Data + 0x44); fatSectors.size() < fatCount;) {
        if (d >= SectorCount || seenDifat[d]) {
            *error = Damaged;
            return false;
        }
        seenDifat[d] = true;
        const uchar* s = Sector(d);
        // The last number of a DIFAT sector links to the next one, so a 512-byte sector lists 127
        // table sectors.
        for (quint32 i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(Get32(s + 4 * i));
        d = Get32(s + 4 * (perSector - 1));
    }
    Fat.reserve(size_t(fatCount) * perSector);
    for (quint32 f : fatSectors) {
        const uchar* s = Sector(f);
        if (!s) {
            *error = Damaged;
            return false;
        }
        for (quint32 i = 0; i < perSector; ++i)
            Fat.push_back(Get32(s + 4 * i));
    }

    std::vector<quint32> sectors;
    // No length is passed for the directory, so its chain must run to the end marker.
    if (!Chain(Get32(Data + 0x30), Fat, SectorCount, sectors, -1, SectorSize) || sectors.empty()) {
        *error = Damaged;
        return false;
    }
    // Sector cannot return nullptr here, because Chain accepted nothing at or above SectorCount.
    for (quint32 n : sectors)
        Directory.append(reinterpret_cast<const char*>(Sector(n)), SectorSize);
    // The first entry is the root, which holds the mini stream.
    if (Directory.size() < 128 || Directory.at(66) != 5) {
        *error = Damaged;
        return false;
    }
    return true;
}

// Searches the directory as a flat list and ignores its tree, so the first stream entry with the
// name wins, wherever it is stored. Streams below the header's cutoff size come from the mini
// stream, the others straight from sectors.
QByteArray CompoundFile::Stream(const QString& name, QString* error)
{
    const auto* dir = reinterpret_cast<const uchar*>(Directory.constData());
    const qsizetype entries = Directory.size() / 128;
    qsizetype found = -1;
    // Entry 0 is the root, which Load has checked.
    for (qsizetype i = 1; i < entries && found < 0; ++i) {
        const uchar* e = dir + 128 * i;
        const quint16 nameBytes = Get16(e + 64);
        // The name length counts bytes including the terminator, hence even and from 2 to 64:
        // "Book" has 10, giving 10 / 2 - 1 = 4 characters.
        if (e[66] != 2 || nameBytes < 2 || nameBytes > 64 || nameBytes % 2)
            continue;
        const QString entryName = QString::fromUtf16(reinterpret_cast<const char16_t*>(e), nameBytes / 2 - 1);
        if (entryName.compare(name, Qt::CaseInsensitive) == 0)
            found = i;
    }
    if (found < 0) {
        *error = QStringLiteral("it holds no workbook");
        return {};
    }
    const uchar* e = dir + 128 * found;
    const quint32 start = Get32(e + 116);
    const qint64 size = Get32(e + 120);
    // Rejecting a stated size beyond the file's keeps a damaged entry from asking for up to 4 GB.
    if (size > File.size()) {
        *error = Damaged;
        return {};
    }
    QByteArray stream;
    std::vector<quint32> sectors;
    if (size >= Get32(Data + 0x38)) {
        if (!Chain(start, Fat, SectorCount, sectors, size, SectorSize)) {
            *error = Damaged;
            return {};
        }
        stream.reserve(qsizetype(sectors.size() * SectorSize));
        for (quint32 n : sectors)
            stream.append(reinterpret_cast<const char*>(Sector(n)), SectorSize);
    } else {
        // A small stream lives in 64-byte pieces of the root's mini stream.
        const uchar* root = dir;
        const qint64 miniSize = Get32(root + 120);
        std::vector<quint32> miniFatSectors;
        std::vector<quint32> rootSectors;
        // Three things must hold before small pieces can be found: a believable mini stream size,
        // the mini stream's own allocation table, and the regular sectors that carry the mini
        // stream.
        if (miniSize > File.size()
            || !Chain(Get32(Data + 0x3C), Fat, SectorCount, miniFatSectors, qint64(Get32(Data + 0x40)) * SectorSize,
                SectorSize)
            || !Chain(Get32(root + 116), Fat, SectorCount, rootSectors, miniSize, SectorSize)) {
            *error = Damaged;
            return {};
        }
        std::vector<quint32> miniFat;
        for (quint32 n : miniFatSectors) {
            const uchar* s = Sector(n);
            for (qint64 i = 0; i < SectorSize / 4; ++i)
                miniFat.push_back(Get32(s + 4 * i));
        }
        QByteArray mini;
        for (quint32 n : rootSectors)
            mini.append(reinterpret_cast<const char*>(Sector(n)), SectorSize);
        // Piece numbers count 64-byte units inside `mini` and are linked by the mini table, not by
        // Fat.
        if (!Chain(start, miniFat, quint32(mini.size() / 64), sectors, size, 64)) {
            *error = Damaged;
            return {};
        }
        for (quint32 n : sectors)
            stream.append(mini.constData() + qsizetype(n) * 64, 64);
    }
    // Chains deliver whole units: a stream of 1000 bytes arrives as 1024 and is cut back.
    stream.truncate(qsizetype(size));
    return stream;
}

// One BIFF record with the CONTINUE records after it: their data joined, and where each part begins
// (a text that runs on into the next part starts it with a new option byte).
struct Record {
    quint16 Type = 0;
    QByteArray Data;
    // Offsets into Data where the CONTINUE records' bytes start; the first record's own start at 0
    // is not listed.
    std::vector<qsizetype> Parts;

    const uchar* At(qsizetype p) const { return reinterpret_cast<const uchar*>(Data.constData()) + p; }
    qsizetype Size() const { return Data.size(); }
    // The end of the part that holds position p.
    qsizetype PartEnd(qsizetype p) const
    {
        // upper_bound makes a position on a boundary belong to the part that starts there: with
        // parts at 100 and 180, p = 99 gives 100 and p = 100 gives 180.
        const auto next = std::upper_bound(Parts.begin(), Parts.end(), p);
        return next == Parts.end() ? Data.size() : *next;
    }
};

// Keeps a reference to the stream, which must outlive the reader.
class RecordReader {
public:
    explicit RecordReader(const QByteArray& stream)
        : Stream(stream)
    {
    }

    qsizetype Position() const { return Pos; }
    // Takes the position unchecked; Next then fails if it lies past the end.
    void Seek(qsizetype pos) { Pos = pos; }
    // The next record; false at the end of the stream or for a record that runs past it.
    bool Next(Record& r)
    {
        const auto* s = reinterpret_cast<const uchar*>(Stream.constData());
        if (Pos + 4 > Stream.size())
            return false;
        r.Type = Get16(s + Pos);
        const qsizetype size = Get16(s + Pos + 2);
        if (Pos + 4 + size > Stream.size())
            return false;
        r.Data = Stream.mid(Pos + 4, size);
        r.Parts.clear();
        Pos += 4 + size;
        // CONTINUE records are taken in with the record before them, so callers get the joined
        // data and need no case for them.
        while (Pos + 4 <= Stream.size() && Get16(s + Pos) == 0x003C) {
            const qsizetype more = Get16(s + Pos + 2);
            if (Pos + 4 + more > Stream.size())
                return false;
            r.Parts.push_back(r.Data.size());
            r.Data.append(Stream.constData() + Pos + 4, more);
            Pos += 4 + more;
        }
        return true;
    }

private:
    const QByteArray& Stream;
    qsizetype Pos = 0;
};

// Reads the characters of a text from position p: `count` characters, 8- or 16-bit as the option byte
// says, going on into the next parts with their own option byte. False when the record ends first.
bool ReadChars(const Record& r, qsizetype& p, quint32 count, bool wide, QString& out)
{
    out.clear();
    while (count > 0) {
        const qsizetype end = r.PartEnd(p);
        const qsizetype width = wide ? 2 : 1;
        // With 10 wide characters to read and 8 bytes left in the part, 4 are read here and 6
        // remain for the next part.
        const quint32 here = quint32(std::min<qsizetype>(count, (end - p) / width));
        out.reserve(out.size() + qsizetype(here));
        for (quint32 i = 0; i < here; ++i, p += width)
            out.append(QChar(wide ? Get16(r.At(p)) : char16_t(*r.At(p))));
        count -= here;
        if (count == 0)
            break;
        // Characters are still missing. An odd byte left over from 16-bit text, or no further
        // part, means the text is damaged; past this check there is an option byte to read at p.
        if (p != end || end >= r.Size())
            return false;
        wide = *r.At(p) & 1;
        ++p;
    }
    return true;
}

// A text with a 16-bit count (an 8-bit one when shortCount), option byte, and with rich: the runs and
// phonetic parts, which are skipped.
bool ReadText(const Record& r, qsizetype& p, QString& out, bool shortCount, bool rich)
{
    const qsizetype head = shortCount ? 2 : 3;
    if (p + head > r.Size())
        return false;
    const quint32 count = shortCount ? *r.At(p) : Get16(r.At(p));
    const quint8 flags = *r.At(p + head - 1);
    p += head;
    // 64 bits wide, since four bytes for each run plus a 32-bit phonetic size can exceed 32 bits.
    qint64 skip = 0;
    if (rich && (flags & 0x08)) {
        if (p + 2 > r.Size())
            return false;
        skip += 4 * qint64(Get16(r.At(p)));
        p += 2;
    }
    if (rich && (flags & 0x04)) {
        if (p + 4 > r.Size())
            return false;
        skip += Get32(r.At(p));
        p += 4;
    }
    // The run and phonetic sizes stand before the characters, their data after them, so the sizes
    // are summed first and skipped last.
    if (!ReadChars(r, p, count, flags & 1, out))
        return false;
    if (skip > r.Size() - p)
        return false;
    p += qsizetype(skip);
    return true;
}

// Whether a number format shows a date, a time or both.
enum DateKind : quint8 { NotDate = 0, DateOnly = 1, TimeOnly = 2, DateTime = 3 };

// Asked when the workbook defines no format of its own under the number.
DateKind BuiltInDateKind(quint16 format)
{
    if ((format >= 14 && format <= 17) || (format >= 27 && format <= 31) || (format >= 36 && format <= 36)
        || (format >= 50 && format <= 58))
        return DateOnly;
    if ((format >= 18 && format <= 21) || (format >= 32 && format <= 35) || (format >= 45 && format <= 47))
        return TimeOnly;
    if (format == 22)
        return DateTime;
    return NotDate;
}

// Boils the format down to its code letters, then looks at which occur. For [$-409]d/m/yy h:mm the
// codes are "d/m/yy h:mm": the first m stands between d and y and is a month, the second follows h
// and is minutes, so the result is DateTime.
DateKind CustomDateKind(const QString& format)
{
    // Only the first section counts; quoted text, escaped characters and [colour] parts are no codes.
    QString codes;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u';')
            break;
        if (c == u'"') {
            while (++i < format.size() && format.at(i) != u'"') { }
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The character after a backslash, underscore or asterisk is literal, a width or a
            // fill, so it is passed over too.
            ++i;
        } else if (c == u'[') {
            const qsizetype close = format.indexOf(u']', i);
            const QString inner = close < 0 ? QString() : format.mid(i + 1, close - i - 1).toLower();
            // Elapsed-time codes stand in brackets and must survive: [h]:mm becomes "h:mm", while
            // [Red] is dropped.
            if (!inner.isEmpty() && (inner.at(0) == u'h' || inner.at(0) == u'm' || inner.at(0) == u's'))
                codes += inner.at(0);
            i = close < 0 ? format.size() : close;
        } else {
            codes += c.toLower();
        }
    }
    bool date = false, time = false;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QChar c = codes.at(i);
        if (c == u'y' || c == u'd')
            date = true;
        else if (c == u'h' || c == u's')
            time = true;
        else if (c == u'm' && (i == 0 || codes.at(i - 1) != u'm')) { // a run of m is one code
            // Minutes after hours or before seconds, else months.
            qsizetype before = i - 1;
            while (before >= 0 && !codes.at(before).isLetter())
                --before;
            qsizetype after = i + 1;
            // Skips the rest of the m run and the separators: in mm:ss the next letter found is s,
            // so the run means minutes.
            while (after < codes.size() && (codes.at(after) == u'm' || !codes.at(after).isLetter()))
                ++after;
            const bool minute
                = (before >= 0 && codes.at(before) == u'h') || (after < codes.size() && codes.at(after) == u's');
            (minute ? time : date) = true;
        }
    }
    return DateKind((date ? DateOnly : 0) | (time ? TimeOnly : 0));
}

// A date serial as ISO text, as the cell would show its date or time.
QString DateText(double serial, DateKind kind, bool from1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.0)
        return {};
    // Rounding to seconds comes before the split into days, so that it can carry: 1.999999 is
    // 172799.9 seconds, rounds to 172800 and becomes day 2 at 00:00:00.
    qint64 seconds = qint64(std::llround(serial * 86400.0));
    qint64 days = seconds / 86400;
    seconds %= 86400;
    QDate date;
    // In the 1900 system serial 59 is 28 February and 61 is 1 March. The base date shifts by one
    // day at 61 to step over the leap day that did not exist, so 60 also gives 1 March.
    if (from1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days < 61)
        date = QDate(1899, 12, 31).addDays(days); // day 60 is the spreadsheet's 29 February 1900
    else
        date = QDate(1899, 12, 30).addDays(days);
    const QString dateText = date.toString(QStringLiteral("yyyy-MM-dd"));
    const QString timeText = QStringLiteral("%1:%2:%3")
                                 .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                 .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    switch (kind) {
    case DateOnly:
        return dateText;
    case TimeOnly:
        return timeText;
    default:
        return dateText + u' ' + timeText;
    }
}

// Builds the bits from the last byte down, as the file is little-endian, then copies them, which
// avoids an unaligned or aliasing read.
double DoubleAt(const uchar* p)
{
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

struct Globals {
    struct SheetEntry {
        quint32 Offset;
        QString Name;
    };
    std::vector<SheetEntry> Sheets;
    QStringList Strings;
    // Indexed by the XF number that cells carry, in the order of the XF records.
    std::vector<quint16> XfFormats;
    QHash<quint16, DateKind> CustomFormats;
    bool From1904 = false;
    // Position just after the globals' EOF record; no sheet may start before it.
    qsizetype End = 0;
};

// Accepts version 0x0600 alone, so a substream of another BIFF version fails here; `kind` is
// 0x0005 for the globals and 0x0010 for a worksheet.
bool IsBof(const Record& r, quint16 kind)
{
    return r.Type == 0x0809 && r.Size() >= 4 && Get16(r.At(0)) == 0x0600 && Get16(r.At(2)) == kind;
}

bool ReadGlobals(const QByteArray& stream, Globals& g, QString* error)
{
    RecordReader in(stream);
    Record r;
    if (!in.Next(r) || !IsBof(r, 0x0005)) {
        *error = NotAWorkbook;
        return false;
    }
    while (in.Next(r)) {
        switch (r.Type) {
        case 0x000A: // EOF
            g.End = in.Position();
            return true;
        case 0x002F: // FILEPASS
            *error = QStringLiteral("it is protected by a password");
            return false;
        case 0x0022: // DATEMODE
            g.From1904 = r.Size() >= 2 && Get16(r.At(0)) == 1;
            break;
        case 0x0085: { // BOUNDSHEET
            qsizetype p = 6;
            QString name;
            if (r.Size() < 8 || !ReadText(r, p, name, true, false)) {
                *error = Damaged;
                return false;
            }
            // The name has been read by now, so a damaged name fails the file even for a sheet
            // that is skipped. Skipped sheets do not count towards MaxSheets.
            if (*r.At(5) != 0)
                break; // a chart, macro or module sheet: no cells to read
            if (g.Sheets.size() >= size_t(MaxSheets)) {
                *error = QStringLiteral("it holds more than %1 sheets").arg(MaxSheets);
                return false;
            }
            g.Sheets.push_back({ Get32(r.At(0)), name });
            break;
        }
        case 0x041E: { // FORMAT
            qsizetype p = 2;
            QString code;
            // An unreadable format is passed over rather than failing the file; its number then
            // goes to BuiltInDateKind.
            if (r.Size() >= 5 && ReadText(r, p, code, false, false))
                g.CustomFormats.insert(Get16(r.At(0)), CustomDateKind(code));
            break;
        }
        case 0x00E0: // XF
            // A short record still adds an entry, since dropping it would shift the index of all
            // later ones.
            g.XfFormats.push_back(r.Size() >= 4 ? Get16(r.At(2)) : 0);
            break;
        case 0x00FC: { // SST
            if (r.Size() < 8) {
                *error = Damaged;
                return false;
            }
            const quint32 unique = Get32(r.At(4));
            qsizetype p = 8;
            QString text;
            // The loop also ends where the data ends, so an overstated count does no harm; fewer
            // strings are stored, and cells are checked against what was really read.
            for (quint32 i = 0; i < unique && p < r.Size(); ++i) {
                if (!ReadText(r, p, text, false, true)) {
                    *error = Damaged;
                    return false;
                }
                g.Strings.append(text);
            }
            break;
        }
        default:
            break;
        }
    }
    *error = Damaged;
    return false;
}

class SheetReader {
public:
    SheetReader(const Globals& g, const Sink& sink)
        : G(g)
        , Out(sink)
    {
    }

    // False with *error set for a damaged sheet, false with *error empty when the sink stopped.
    bool Read(RecordReader& in, QString* error);

private:
    DateKind DateKindOf(quint16 xf) const
    {
        // An index outside the XF table leaves the value a plain number.
        if (xf >= G.XfFormats.size())
            return NotDate;
        const quint16 format = G.XfFormats[xf];
        const auto custom = G.CustomFormats.constFind(format);
        return custom != G.CustomFormats.constEnd() ? custom.value() : BuiltInDateKind(format);
    }
    // Cells that are left out return true, because false means that the sink wants no more.
    bool Emit(quint16 row, quint16 column, const WorkbookCell& cell)
    {
        if (column >= Workbook::MaxColumns || cell.IsBlank())
            return true;
        if (cell.Kind == WorkbookCell::Type::Text && cell.Text.isEmpty())
            return true;
        // The file counts rows and columns from 0, the sink gets them from 1.
        return Out.Cell({ int(row) + 1, int(column) + 1, cell });
    }
    bool Number(quint16 row, quint16 column, quint16 xf, double value)
    {
        const DateKind kind = DateKindOf(xf);
        // A cell formatted as a date goes out as text, not as a number.
        if (kind != NotDate) {
            const QString text = DateText(value, kind, G.From1904);
            if (!text.isEmpty())
                return Emit(row, column, WorkbookCell::FromText(text));
        }
        return Emit(row, column, WorkbookCell::FromNumber(value));
    }

    const Globals& G;
    const Sink& Out;
};

// Expects `in` to stand just after the sheet's BOF record, and leaves it just after the matching
// EOF on success.
bool SheetReader::Read(RecordReader& in, QString* error)
{
    Record r;
    bool pendingString = false; // a formula whose text result follows in a STRING record
    quint16 pendingRow = 0, pendingColumn = 0;
    int embedded = 0; // depth of the substreams of charts drawn on the sheet, whose records are skipped
    while (in.Next(r)) {
        const qsizetype n = r.Size();
        bool ok = true;
        // Must come before the switch: the EOF of an embedded chart would otherwise end the sheet,
        // and the chart's own records would be read as cells.
        if (r.Type == 0x0809) {
            ++embedded;
            continue;
        }
        if (embedded > 0) {
            if (r.Type == 0x000A)
                --embedded;
            continue;
        }
        switch (r.Type) {
        case 0x000A: // EOF
            return true;
        case 0x0203: // NUMBER
            if (n < 14) {
                *error = Damaged;
                return false;
            }
            ok = Number(Get16(r.At(0)), Get16(r.At(2)), Get16(r.At(4)), DoubleAt(r.At(6)));
            break;
        case 0x027E: // RK
            if (n < 10) {
                *error = Damaged;
                return false;
            }
            ok = Number(Get16(r.At(0)), Get16(r.At(2)), Get16(r.At(4)), BiffRkNumber(Get32(r.At(6))));
            break;
        case 0x00BD: { // MULRK
            if (n < 6) {
                *error = Damaged;
                return false;
            }
            const quint16 row = Get16(r.At(0));
            const quint32 first = Get16(r.At(2));
            // The record holds row and first column (4 bytes), 6 bytes for each cell, and 2
            // closing bytes: a size of 24 gives 4 + 6 * 3 = 22, thus 3 cells.
            for (qsizetype k = 0; ok && 4 + 6 * (k + 1) <= n - 2; ++k) {
                // Held in 32 bits so that adding k cannot wrap round to a low column before the
                // check.
                const quint32 column = first + quint32(k);
                if (column >= quint32(Workbook::MaxColumns))
                    break;
                ok = Number(row, quint16(column), Get16(r.At(4 + 6 * k)), BiffRkNumber(Get32(r.At(6 + 6 * k))));
            }
            break;
        }
        case 0x00FD: { // LABELSST
            if (n < 10) {
                *error = Damaged;
                return false;
            }
            const quint32 index = Get32(r.At(6));
            if (index >= quint32(G.Strings.size())) {
                *error = Damaged;
                return false;
            }
            ok = Emit(Get16(r.At(0)), Get16(r.At(2)), WorkbookCell::FromText(G.Strings.at(qsizetype(index))));
            break;
        }
        case 0x0204: // LABEL
        case 0x00D6: { // RSTRING
            qsizetype p = 6;
            QString text;
            // 6 bytes of cell position and format plus the 3-byte head of a text make the minimum
            // of 9.
            if (n < 9 || !ReadText(r, p, text, false, false)) {
                *error = Damaged;
                return false;
            }
            ok = Emit(Get16(r.At(0)), Get16(r.At(2)), WorkbookCell::FromText(text));
            break;
        }
        case 0x0205: // BOOLERR: a truth value reads as 0 or 1, an error value as nothing
            if (n < 8) {
                *error = Damaged;
                return false;
            }
            if (*r.At(7) == 0)
                ok = Emit(Get16(r.At(0)), Get16(r.At(2)), WorkbookCell::FromNumber(*r.At(6) ? 1 : 0));
            break;
        case 0x0006: { // FORMULA: its last result
            if (n < 20) {
                *error = Damaged;
                return false;
            }
            const quint16 row = Get16(r.At(0)), column = Get16(r.At(2));
            // 0xFFFF in the top two bytes would be a NaN as a double, so it marks a result that is
            // no number. Byte 6 then tells the kind: 0 a text, 1 a truth value; for other kinds
            // nothing is emitted.
            if (Get16(r.At(12)) != 0xFFFF) {
                ok = Number(row, column, Get16(r.At(4)), DoubleAt(r.At(6)));
            } else if (*r.At(6) == 0) {
                // The flag outlasts other records in between, so the STRING need not follow at
                // once.
                pendingString = true;
                pendingRow = row;
                pendingColumn = column;
            } else if (*r.At(6) == 1) {
                ok = Emit(row, column, WorkbookCell::FromNumber(*r.At(8) ? 1 : 0));
            }
            break;
        }
        case 0x0207: { // STRING, the text result of the formula before it
            if (!pendingString)
                break;
            pendingString = false;
            qsizetype p = 0;
            QString text;
            if (!ReadText(r, p, text, false, false)) {
                *error = Damaged;
                return false;
            }
            ok = Emit(pendingRow, pendingColumn, WorkbookCell::FromText(text));
            break;
        }
        default:
            break;
        }
        // `ok` turns false here through the sink alone, as damage returns directly; the cleared
        // error tells the caller which it was.
        if (!ok) {
            error->clear();
            return false;
        }
    }
    *error = Damaged;
    return false;
}

} // namespace

QByteArray WorkbookStream(const QByteArray& file, QString* error)
{
    CompoundFile compound(file);
    if (!compound.Load(error))
        return {};
    QString bookError;
    QByteArray stream = compound.Stream(QStringLiteral("Workbook"), error);
    // The second lookup has its own error variable, so that its failure does not replace the first
    // reason.
    if (stream.isEmpty() && *error == QLatin1String("it holds no workbook")
        && !compound.Stream(QStringLiteral("Book"), &bookError).isEmpty())
        *error = NotAWorkbook; // an Excel 5 file
    else if (stream.isEmpty() && error->isEmpty())
        *error = Damaged;
    return stream;
}

// Cells reach the sink while reading goes on, so a later failure leaves the sink with what it
// already got; the caller must be ready to discard it.
bool ReadWorkbookStream(const QByteArray& stream, const Sink& sink, QString* error)
{
    Globals g;
    if (!ReadGlobals(stream, g, error))
        return false;
    if (g.Sheets.empty()) {
        *error = QStringLiteral("it holds no worksheet");
        return false;
    }
    RecordReader in(stream);
    SheetReader reader(g, sink);
    qsizetype done = g.End; // sheets follow the globals and one another, never overlapping
    for (const auto& sheet : g.Sheets) {
        Record bof;
        in.Seek(qsizetype(sheet.Offset));
        // Offsets must rise in the order of the sheet list: if one sheet ends at 5000, an offset
        // of 4000 for the next is damage. This also keeps two entries from reading the same sheet
        // twice.
        if (qsizetype(sheet.Offset) < done || !in.Next(bof) || !IsBof(bof, 0x0010)) {
            *error = Damaged;
            return false;
        }
        if (!sink.BeginSheet(sheet.Name)) {
            error->clear();
            return false;
        }
        if (!reader.Read(in, error))
            return false;
        done = in.Position();
    }
    return true;
}

} // namespace WorkbookRead
