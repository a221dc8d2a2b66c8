/*
 * Records changes to an .xls workbook in small append-only journals beside it and folds them into
 * the workbook on a background thread, so that adding a record does not mean rewriting the book.
 * Changes are packed into a TJournalEntry, framed with a length and a hash, gathered by a
 * TJournalledBook and written to its current journal. When a merge is due, that journal is sealed
 * and the book queued with the single TWorkbookMerger, whose thread writes a new workbook from the
 * old one plus the sealed journals and renames it into place. Writer and merging thread meet in
 * one TBookJournals per path, guarded by its own mutex. A book must be attached or taken up before
 * entries are appended, and WriteJournal must run before Release for them to reach the disk.
 */
#include "WorkbookJournal.h"

#include "WorkbookBiff.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <cerrno>

#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr quint32 EntryMagic = 0x314A524C; // "LRJ1"
// Three 32-bit fields stand before each payload: magic, payload length, hash of the payload.
// Framed writes them and IndexJournal reads them at offsets 0, 4 and 8.
constexpr int EntryHead = 12;
// 67,108,864 bytes. IndexJournal checks the length field against this before it reads, so a
// garbled head cannot ask for a huge buffer.
constexpr qint64 MaxPayload = qint64(64) << 20;
constexpr quint8 OpCells = 1;
constexpr quint8 OpAddSheet = 2;
// 1 + 2 + 4 + 2 + 2 + 4 bytes, so the fields lie at offsets 0, 1, 3, 7, 9 and 11. SetCells,
// IndexJournal and ApplyRow share this layout and have to change together.
constexpr int CellsHead = 15; // kind, sheet, row, first column, count, cell bytes
// Texts longer than this go to the shared string table: a cell record holds no more.
constexpr int LongText = 255;

const QString EofText = QStringLiteral("EOF");

void Put8(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xFF));
}

constexpr auto Put16 = &PutLe16;
constexpr auto Put32 = &PutLe32;
constexpr auto Get16 = &GetLe16;
constexpr auto Get32 = &GetLe32;

// 32-bit FNV-1a: xor with the byte, then multiply, wrapping modulo 2^32. The cast to uchar keeps
// bytes from 0x80 up from being sign-extended, which would change the result where char is signed.
// Journals on disk carry this value, so another hash would make their entries look cut short.
quint32 Hash(const char* data, qsizetype size)
{
    quint32 h = 2166136261u;
    for (qsizetype i = 0; i < size; ++i) {
        h ^= uchar(data[i]);
        h *= 16777619u;
    }
    return h;
}

// A 16-bit count of UTF-16 units, then the units. The cut at 65,535 units keeps the count within
// its field; without it a longer text would throw off the position of everything after it.
void PutText(QByteArray& b, const QString& text)
{
    const QString t = text.left(0xFFFF);
    Put16(b, quint32(t.size()));
    for (QChar c : t)
        Put16(b, c.unicode());
}

// Decodes cells; false when the bytes do not hold them.
bool DecodeCells(const char* p, qsizetype size, int count, std::vector<WorkbookCell>& cells, QSet<QString>* longTexts)
{
    // Each cell is a kind byte and its value: 0 blank, 1 number with 8 bytes, 2 text with a 2-byte
    // count and 2 bytes per unit. A blank, a number and the text "EOF" thus take 1 + 9 + 9 = 19
    // bytes. The output vector is cleared first and holds the cells decoded so far on failure.
    cells.clear();
    cells.reserve(size_t(count));
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        if (at >= size)
            return false;
        const quint8 kind = quint8(p[at++]);
        if (kind == 0) {
            cells.emplace_back();
        } else if (kind == 1) {
            if (at + 8 > size)
                return false;
            // The low half comes first, as SetCells writes it. Copying the bit pattern keeps a
            // double exact, which a round trip through text might not.
            const quint64 bits = quint64(Get32(p + at)) | quint64(Get32(p + at + 4)) << 32;
            double v = 0;
            std::memcpy(&v, &bits, sizeof v);
            cells.push_back(WorkbookCell::FromNumber(v));
            at += 8;
        } else if (kind == 2) {
            if (at + 2 > size)
                return false;
            const int length = Get16(p + at);
            at += 2;
            if (at + 2 * qsizetype(length) > size)
                return false;
            QString text(length, Qt::Uninitialized);
            for (int k = 0; k < length; ++k)
                text[k] = QChar(Get16(p + at + 2 * k));
            at += 2 * qsizetype(length);
            if (longTexts && text.size() > LongText)
                longTexts->insert(text);
            cells.push_back(WorkbookCell::FromText(text));
        } else {
            return false;
        }
    }
    // The count of cells and the count of bytes must agree: bytes left over after the last cell
    // are as wrong as bytes that are missing.
    return at == size;
}

// The rows of a workbook file: read row by row, or for a file that only the full reader takes (a small
// file in the mini stream), from memory.
class TBookSource {
public:
    bool Open(const QString& path, QString* error)
    {
        if (!QFileInfo(path).isFile()) {
            *error = QStringLiteral("Cannot open \"%1\": the file does not exist.").arg(path);
            return false;
        }
        // Reading row by row is tried first, since it need not hold the book in memory. If it
        // refuses the file, the full reader gets its turn, and Whole being set is what the other
        // methods use to tell the two cases apart.
        if (Stream.Open(path, error)) {
            Names = Stream.SheetNames();
            for (const QString& text : Stream.SharedTexts())
                if (text.size() > LongText)
                    LongTexts.insert(text);
            return true;
        }
        Whole = std::make_unique<Workbook>();
        if (!Whole->Open(path)) {
            *error = Whole->LastError();
            return false;
        }
        for (int sheet = 1; sheet <= Whole->SheetCount(); ++sheet)
            Names.append(Whole->SheetName(sheet));
        return true;
    }
    // Calls row for the rows of a sheet, numbered from 1. A callback that returns false stops the
    // reading and makes the result false, so a caller has to keep its own reason for stopping.
    bool ReadSheet(int sheet, const std::function<bool(int, std::vector<WorkbookCell>&)>& row, QString* error)
    {
        if (!Whole)
            return Stream.ReadSheet(sheet, row, error);
        // The failed row-by-row attempt in Open may have left its message in the same string.
        error->clear();
        for (int r = 1, used = Whole->UsedRowCount(sheet); r <= used; ++r) {
            std::vector<WorkbookCell> cells = Whole->RowCells(sheet, r);
            for (const WorkbookCell& cell : cells)
                if (cell.Kind == WorkbookCell::Type::Text && cell.Text.size() > LongText)
                    LongTexts.insert(cell.Text);
            if (!cells.empty() && !row(r, cells))
                return false;
        }
        return true;
    }
    // Long texts are known before the sheets are read only for a file read row by row.
    QStringList LongTextsBefore()
    {
        // For a book in memory this walk fills LongTexts, so it must run before anyone asks
        // LongTexts whether a text is known.
        if (Whole) {
            for (int sheet = 1; sheet <= Whole->SheetCount(); ++sheet)
                for (int r = 1, used = Whole->UsedRowCount(sheet); r <= used; ++r)
                    for (const WorkbookCell& cell : Whole->RowCells(sheet, r))
                        if (cell.Kind == WorkbookCell::Type::Text && cell.Text.size() > LongText)
                            LongTexts.insert(cell.Text);
        }
        return QStringList(LongTexts.begin(), LongTexts.end());
    }

    QStringList Names;
    QSet<QString> LongTexts;

private:
    BiffFileReader Stream;
    std::unique_ptr<Workbook> Whole;
};

// Follows the rows of a sheet as they are written, for how it ends.
class TEndTracker {
public:
    explicit TEndTracker(const QString& name) { End.Name = name; }
    // Rows must come in ascending order; rows holding only blanks are ignored. With rows 1, 2 and
    // 5 filled and "EOF" alone in row 6, the end is UsedRows 6 and RowsWithoutEof 5. If the "EOF"
    // row has a filled cell right of column A, it counts as a data row and RowsWithoutEof is 6.
    void Row(int row, const std::vector<WorkbookCell>& cells)
    {
        bool any = false;
        bool beyondA = false;
        for (size_t c = 0; c < cells.size(); ++c) {
            if (!cells[c].IsBlank()) {
                any = true;
                beyondA = beyondA || c > 0;
            }
        }
        if (!any)
            return;
        const bool eof = !cells.empty() && cells[0].Kind == WorkbookCell::Type::Text && cells[0].Text == EofText;
        // Taken before UsedRows moves on, as it is the last filled row above this one. For the
        // first filled row there is none, and 1 is used.
        Previous = End.UsedRows > 0 && Seen ? End.UsedRows : 1;
        Seen = true;
        End.UsedRows = row;
        End.EndsWithEof = eof;
        End.RowsWithoutEof = eof && !beyondA ? Previous : row;
    }
    TSheetEnd End;

private:
    bool Seen = false;
    int Previous = 1;
};

// Only the place of a change is kept in memory, not its cells; ApplyRow reads them back when their
// row is written. The memory for a merge therefore grows with the number of row changes rather
// than with their content. File is the index into Merge's list of open journals.
struct OpRef {
    qint64 Offset; // of the change in its journal
    qint32 Row;
    qint32 File;
};

struct OutSheet {
    QString Name;
    int BaseIndex = 0; // in the workbook file; 0 for a sheet the journals add
    std::vector<OpRef> Ops;
};

// Ignores case, so a journal that adds "Day" where the book has "DAY" continues that sheet instead
// of making a second one. Returns -1 when there is none.
int SheetByName(const std::vector<OutSheet>& sheets, const QString& name)
{
    for (size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Indexes the changes of one journal: where each row change lies, by sheet. An entry cut short (the
// record in flight when a copy died) ends the journal.
bool IndexJournal(QFile& file, int fileIndex, std::vector<OutSheet>& sheets, std::vector<int>& sheetMap,
    QSet<QString>& longTexts, QString* error)
{
    // Two kinds of bad data are told apart. A wrong magic, an impossible length or a wrong hash
    // ends the journal quietly, and the entries before it count. An entry whose hash is right but
    // whose content does not decode was written that way, so it is an error and the merge stops.
    qint64 at = 0;
    const qint64 size = file.size();
    QByteArray payload;
    std::vector<WorkbookCell> cells;
    while (at + EntryHead <= size) {
        char head[EntryHead];
        if (!file.seek(at) || file.read(head, EntryHead) != EntryHead) {
            *error = file.errorString();
            return false;
        }
        const quint32 length = Get32(head + 4);
        if (Get32(head) != EntryMagic || length > MaxPayload || at + EntryHead + length > size)
            break;
        payload = file.read(length);
        if (payload.size() != qsizetype(length)) {
            *error = file.errorString();
            return false;
        }
        if (Hash(payload.constData(), payload.size()) != Get32(head + 8))
            break;
        const char* p = payload.constData();
        qsizetype pos = 0;
        bool whole = true;
        while (pos < payload.size() && whole) {
            const quint8 kind = quint8(p[pos]);
            if (kind == OpAddSheet && pos + 5 <= payload.size()) {
                // Kind, sheet number and name length take 5 bytes, then 2 per unit: "Day" needs 5
                // + 6 = 11. The check below makes sure the name lies within the payload before it
                // is read.
                const int sheet = Get16(p + pos + 1);
                const int length16 = Get16(p + pos + 3);
                if (pos + 5 + 2 * qsizetype(length16) > payload.size()) {
                    whole = false;
                    break;
                }
                QString name(length16, Qt::Uninitialized);
                for (int k = 0; k < length16; ++k)
                    name[k] = QChar(Get16(p + pos + 5 + 2 * k));
                pos += 5 + 2 * qsizetype(length16);
                int target = SheetByName(sheets, name);
                if (target < 0) {
                    sheets.push_back({ name, 0, {} });
                    target = int(sheets.size()) - 1;
                }
                // The map turns the sheet numbers used in journals into positions in sheets. It is
                // carried from one journal to the next, so a sheet added in an earlier journal can
                // be addressed in a later one. New slots start at -1, meaning unknown.
                if (sheetMap.size() <= size_t(sheet))
                    sheetMap.resize(size_t(sheet) + 1, -1);
                sheetMap[size_t(sheet)] = target;
            } else if (kind == OpCells && pos + CellsHead <= payload.size()) {
                const int sheet = Get16(p + pos + 1);
                const qint32 row = qint32(Get32(p + pos + 3));
                const int count = Get16(p + pos + 9);
                const qsizetype bytes = Get32(p + pos + 11);
                // Decoding here checks the cells before anything is written and gathers their long
                // texts, which the writer needs in its shared table before the first sheet.
                if (pos + CellsHead + bytes > payload.size()
                    || !DecodeCells(p + pos + CellsHead, bytes, count, cells, &longTexts)) {
                    whole = false;
                    break;
                }
                // A change to a sheet number that has no mapping is passed over. The offset is
                // that of the change itself, counted from the start of the file, so ApplyRow can
                // seek straight to it.
                if (size_t(sheet) < sheetMap.size() && sheetMap[size_t(sheet)] >= 0)
                    sheets[size_t(sheetMap[size_t(sheet)])].Ops.push_back({ at + EntryHead + pos, row, fileIndex });
                pos += CellsHead + bytes;
            } else {
                whole = false;
            }
        }
        if (!whole) {
            *error = QStringLiteral("The journal \"%1\" is damaged.").arg(QDir::toNativeSeparators(file.fileName()));
            return false;
        }
        at += EntryHead + length;
    }
    return true;
}

// Applies the changes of one row, in the order they were made.
bool ApplyRow(std::vector<std::unique_ptr<QFile>>& files, const std::vector<OpRef>& ops, size_t& next, int row,
    std::vector<WorkbookCell>& cells, QString* error)
{
    // next is a cursor into changes sorted by row, and it is left on the first change of another
    // row. Later changes overwrite earlier ones cell by cell, and a blank overwrites too, which is
    // how a cell is emptied.
    std::vector<WorkbookCell> changed;
    QByteArray bytes;
    for (; next < ops.size() && ops[next].Row == row; ++next) {
        QFile& file = *files[size_t(ops[next].File)];
        char head[CellsHead];
        if (!file.seek(ops[next].Offset) || file.read(head, CellsHead) != CellsHead) {
            *error = file.errorString();
            return false;
        }
        // Columns count from 1, and a 0 is taken as 1. For a row of three cells and a change of
        // two cells from column 3, end is 2 + 2 = 4: the row grows to four cells and C and D are
        // set. Cells beyond MaxColumns are dropped.
        const int first = std::max<int>(Get16(head + 7), 1);
        const int count = Get16(head + 9);
        bytes = file.read(Get32(head + 11));
        if (!DecodeCells(bytes.constData(), bytes.size(), count, changed, nullptr)) {
            *error = file.errorString();
            return false;
        }
        const size_t end = std::min<size_t>(size_t(first - 1) + changed.size(), size_t(Workbook::MaxColumns));
        if (cells.size() < end)
            cells.resize(end);
        for (size_t c = size_t(first - 1); c < end; ++c)
            cells[c] = std::move(changed[c - size_t(first - 1)]);
    }
    // A row whose cells were all blanked becomes empty here, and Merge then leaves it out of the
    // new file.
    while (!cells.empty() && cells.back().IsBlank())
        cells.pop_back();
    return true;
}

} // namespace

void TJournalEntry::AddSheet(int sheet, const QString& name)
{
    Put8(Payload, OpAddSheet);
    Put16(Payload, quint32(sheet));
    PutText(Payload, name);
}

// Adds one change: count cells of a row, starting at firstColumn. Sheet, column and count are
// stored in 16 bits each, the row in 32. Several changes can go into one entry, and since the hash
// covers the whole entry, a merge takes them together or not at all.
void TJournalEntry::SetCells(int sheet, int row, int firstColumn, const QList<WorkbookCell>& cells)
{
    Put8(Payload, OpCells);
    Put16(Payload, quint32(sheet));
    Put32(Payload, quint32(row));
    Put16(Payload, quint32(firstColumn));
    Put16(Payload, quint32(cells.size()));
    // The byte count is known only after the cells are packed, so four zero bytes hold its place
    // and are patched below. For a single cell "EOF" the field becomes 9, and the whole change is
    // 15 + 9 = 24 bytes.
    const qsizetype sizeAt = Payload.size();
    Put32(Payload, 0);
    for (const WorkbookCell& cell : cells) {
        if (cell.Kind == WorkbookCell::Type::Number) {
            Put8(Payload, 1);
            quint64 bits;
            std::memcpy(&bits, &cell.Number, sizeof bits);
            Put32(Payload, quint32(bits));
            Put32(Payload, quint32(bits >> 32));
        } else if (cell.Kind == WorkbookCell::Type::Text) {
            Put8(Payload, 2);
            PutText(Payload, cell.Text);
        } else {
            Put8(Payload, 0);
        }
    }
    const quint32 bytes = quint32(Payload.size() - sizeAt - 4);
    for (int i = 0; i < 4; ++i)
        Payload[sizeAt + i] = char((bytes >> (8 * i)) & 0xFF);
}

QByteArray TJournalEntry::Framed() const
{
    QByteArray b;
    b.reserve(EntryHead + Payload.size());
    Put32(b, EntryMagic);
    Put32(b, quint32(Payload.size()));
    Put32(b, Hash(Payload.constData(), Payload.size()));
    b.append(Payload);
    return b;
}

namespace WorkbookJournal {

// Generation 3 of "log.xls" is "log.xls.3.jnl". JournalsOf, BooksWithJournals and Attach take such
// names apart again, so the pattern must stay the same in all of them.
QString JournalPath(const QString& book, int generation)
{
    return book + QStringLiteral(".%1.jnl").arg(generation);
}

bool InUse(const QString& journal)
{
    // An flock belongs to one opening of a file, so this fresh handle collides even with a journal
    // held by the same process. Only EWOULDBLOCK means in use; a file that cannot be opened, or
    // another lock error, counts as free.
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK;
    ::flock(file.handle(), LOCK_UN);
    return false;
}

// The lock lasts until the file is closed, also when the process dies, so no stale lock is left
// behind. It does not wait: false means the lock was not given.
bool HoldForAppending(QFile& journal)
{
    return ::flock(journal.handle(), LOCK_EX | LOCK_NB) == 0;
}

QString MergePath(const QString& book)
{
    return book + QStringLiteral(".merge");
}

// Sorted by number, not by name, because Merge lets later journals win: by name, 10 would come
// before 2. Nine digits at most keep the number within an int.
QStringList JournalsOf(const QString& book)
{
    const QFileInfo info(book);
    const QRegularExpression pattern(
        QStringLiteral("^%1\\.(\\d{1,9})\\.jnl$").arg(QRegularExpression::escape(info.fileName())));
    std::vector<std::pair<int, QString>> found;
    for (const QString& name : info.dir().entryList({ info.fileName() + QStringLiteral(".*.jnl") }, QDir::Files)) {
        const auto match = pattern.match(name);
        if (match.hasMatch())
            found.emplace_back(match.captured(1).toInt(), info.dir().filePath(name));
    }
    std::sort(found.begin(), found.end());
    QStringList paths;
    for (const auto& [generation, path] : found)
        paths.append(path);
    return paths;
}

// A book with several journals is listed once. The names come from the journals alone; whether the
// workbook itself exists is not looked at.
QStringList BooksWithJournals(const QString& folder, const QString& prefix)
{
    const QRegularExpression pattern(
        QStringLiteral("^(%1.*\\.xls)\\.\\d{1,9}\\.jnl$").arg(QRegularExpression::escape(prefix)));
    QStringList books;
    for (const QString& name : QDir(folder).entryList({ QStringLiteral("*.jnl") }, QDir::Files)) {
        const auto match = pattern.match(name);
        const QString book = match.hasMatch() ? QDir(folder).filePath(match.captured(1)) : QString();
        if (!book.isEmpty() && !books.contains(book))
            books.append(book);
    }
    return books;
}

// Reads the old book and the journals in step and writes the result to a file beside the book,
// which then replaces it. Journals must be given oldest first. On failure before the rename, the
// book and its journals stay as they were, so the merge can be tried again. ends, when given, is
// filled only on success.
bool Merge(const QString& book, const QStringList& journals, std::vector<TSheetEnd>* ends, QString* error)
{
    TBookSource base;
    if (!base.Open(book, error))
        return false;
    std::vector<OutSheet> sheets;
    // Sheet numbers in journals count from 1, so slot 0 stays -1 and the book's first sheet goes
    // into slot 1.
    std::vector<int> sheetMap(1, -1);
    for (qsizetype i = 0; i < base.Names.size(); ++i) {
        sheets.push_back({ base.Names.at(i), int(i) + 1, {} });
        sheetMap.push_back(int(i));
    }
    QSet<QString> longTexts;
    std::vector<std::unique_ptr<QFile>> files;
    for (const QString& path : journals) {
        if (!QFileInfo::exists(path))
            continue; // merged already (only a merge deletes a journal)
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(path), file->errorString());
            return false;
        }
        // The index passed is the place the file is about to take in files. Journals that are
        // skipped take no place, so OpRef::File stays right.
        if (!IndexJournal(*file, int(files.size()), sheets, sheetMap, longTexts, error))
            return false;
        files.push_back(std::move(file));
    }
    // The sort has to be stable: changes to the same row must keep the order they were made in, or
    // an old value could win over a newer one.
    for (OutSheet& sheet : sheets)
        std::stable_sort(
            sheet.Ops.begin(), sheet.Ops.end(), [](const OpRef& a, const OpRef& b) { return a.Row < b.Row; });

    QStringList names;
    for (const OutSheet& sheet : sheets)
        names.append(sheet.Name);
    // LongTextsBefore comes first because it completes base.LongTexts, which the loop below uses
    // to keep a text from entering the table twice.
    QStringList shared = base.LongTextsBefore();
    for (const QString& text : longTexts)
        if (!base.LongTexts.contains(text))
            shared.append(text);

    const QString mergePath = MergePath(book);
    QFile out(mergePath);
    // Unbuffered: the writer buffers itself, and a short write is then told.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *error = QStringLiteral("Cannot save \"%1\": %2").arg(QDir::toNativeSeparators(book), out.errorString());
        return false;
    }
    auto fail = [&](const QString& why) {
        out.close();
        QFile::remove(mergePath);
        *error = QStringLiteral("Cannot save \"%1\": %2").arg(QDir::toNativeSeparators(book), why);
        return false;
    };
    BiffFileWriter writer(out);
    if (!writer.Begin(names, shared))
        return fail(QStringLiteral("the file cannot be written"));
    std::vector<TSheetEnd> found;
    QString why;
    for (const OutSheet& sheet : sheets) {
        TEndTracker end(sheet.Name);
        size_t next = 0;
        bool ok = writer.BeginSheet();
        // Empty rows and rows beyond MaxRows are left out without failing the merge. Once a write
        // has failed, ok stays false and nothing more is written to the sheet.
        auto put = [&](int row, std::vector<WorkbookCell>& cells) {
            if (!ok || row > Workbook::MaxRows || cells.empty())
                return ok;
            end.Row(row, cells);
            ok = writer.WriteRow(row, cells);
            return ok;
        };
        // Writes the rows that only the journals have, up to but not including the given row. With
        // rows 1, 2 and 5 in the book and changes to 3, 5 and 6, row 3 is written when the reader
        // reaches 5, then 5 with its change applied, and 6 after the reading ends. The writer thus
        // gets rows in ascending order.
        auto changedRowsBefore = [&](int row) {
            std::vector<WorkbookCell> cells;
            while (ok && next < sheet.Ops.size() && sheet.Ops[next].Row < row) {
                cells.clear();
                const int at = sheet.Ops[next].Row;
                ok = ApplyRow(files, sheet.Ops, next, at, cells, &why) && put(at, cells);
            }
            return ok;
        };
        if (sheet.BaseIndex > 0) {
            const bool read = base.ReadSheet(
                sheet.BaseIndex,
                [&](int row, std::vector<WorkbookCell>& cells) {
                    return changedRowsBefore(row) && ApplyRow(files, sheet.Ops, next, row, cells, &why)
                        && put(row, cells);
                },
                &why);
            if (!read || !ok)
                return fail(why.isEmpty() ? QStringLiteral("the file cannot be written") : why);
        }
        // Writes what lies below the book's last row. For a sheet that only the journals add, this
        // one call writes the whole sheet.
        if (!changedRowsBefore(Workbook::MaxRows + 1) || !writer.EndSheet())
            return fail(why.isEmpty() ? QStringLiteral("the file cannot be written") : why);
        found.push_back(end.End);
    }
    if (!writer.Finish(&why))
        return fail(why);
    // On the disk before it takes the old file's place, so that a crash leaves the one or the other whole.
    if (::fdatasync(out.handle()) != 0)
        return fail(QStringLiteral("the file cannot be written"));
    // Journals are deleted only after the rename, once the new book holds their changes. If the
    // process dies in between, a later merge applies them again, which does no harm because
    // setting a cell to the same value twice changes nothing.
    out.close();
    if (std::rename(QFile::encodeName(mergePath).constData(), QFile::encodeName(book).constData()) != 0)
        return fail(QStringLiteral("the file cannot be replaced"));
    for (const QString& path : journals)
        QFile::remove(path);
    if (ends)
        *ends = std::move(found);
    return true;
}

// Gives the same ends as a merge, but only reads. If a sheet cannot be read, ends holds the sheets
// before it.
bool ScanSheets(const QString& book, std::vector<TSheetEnd>& ends, QString* error)
{
    TBookSource source;
    if (!source.Open(book, error))
        return false;
    ends.clear();
    for (qsizetype i = 0; i < source.Names.size(); ++i) {
        TEndTracker end(source.Names.at(i));
        if (!source.ReadSheet(
                int(i) + 1,
                [&](int row, std::vector<WorkbookCell>& cells) {
                    end.Row(row, cells);
                    return true;
                },
                error))
            return false;
        ends.push_back(end.End);
    }
    return true;
}

} // namespace WorkbookJournal

TWorkbookMerger& TWorkbookMerger::Instance()
{
    static TWorkbookMerger merger;
    return merger;
}

TWorkbookMerger::TWorkbookMerger()
{
    // Started in the body, when the members are already constructed, since Run uses the mutex, the
    // queue and the conditions at once.
    Thread = std::thread([this] { Run(); });
}

// Run leaves its loop only when the queue is empty, so joining waits for the merges already
// queued. Stopping is set under the lock so that the thread cannot miss it between its check and
// its wait.
TWorkbookMerger::~TWorkbookMerger()
{
    {
        std::lock_guard lock(Mutex);
        Stopping = true;
    }
    Wake.notify_all();
    Thread.join();
}

// Users of the same absolute path share one state, without which two of them could seal journals
// and ask for merges independently. The list holds weak pointers: a state lives as long as a user
// or a queued merge holds it, and expired ones are swept out here.
std::shared_ptr<TBookJournals> TWorkbookMerger::Book(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    std::lock_guard lock(Mutex);
    std::erase_if(Books, [](const std::weak_ptr<TBookJournals>& book) { return book.expired(); });
    for (const auto& weak : Books)
        if (auto book = weak.lock(); book && book->Book == absolute)
            return book;
    auto book = std::make_shared<TBookJournals>(absolute);
    Books.push_back(book);
    return book;
}

// Busy is tested and set under one lock, so a book stands in the queue at most once. A request
// made during a run only sets Wanted, and the run queues the book again when it ends.
void TWorkbookMerger::Request(const std::shared_ptr<TBookJournals>& book)
{
    bool queued = false;
    {
        std::lock_guard lock(book->Mutex);
        book->Wanted = true;
        queued = book->Busy;
        book->Busy = true;
    }
    if (queued)
        return; // the run under way (or waiting) takes it
    {
        std::lock_guard lock(Mutex);
        Queue.push_back(book);
    }
    Wake.notify_all();
}

// An empty book means waiting for the whole queue, and a negative timeout waits without limit.
// False means the time ran out. An idle book says nothing about success: a failed merge also ends
// its run.
bool TWorkbookMerger::WaitIdle(const QString& book, int timeoutMs)
{
    const QString absolute = book.isEmpty() ? QString() : QFileInfo(book).absoluteFilePath();
    std::unique_lock lock(Mutex);
    auto idle = [&] {
        auto concerns = [&](const std::shared_ptr<TBookJournals>& job) {
            return job && (absolute.isEmpty() || job->Book == absolute);
        };
        return !concerns(Running) && std::none_of(Queue.begin(), Queue.end(), concerns);
    };
    if (timeoutMs < 0) {
        Idle.wait(lock, idle);
        return true;
    }
    return Idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), idle);
}

void TWorkbookMerger::Run()
{
    std::unique_lock lock(Mutex);
    for (;;) {
        Wake.wait(lock, [this] { return Stopping || !Queue.empty(); });
        if (Queue.empty())
            return; // stopping, and nothing is left to merge
        Running = Queue.front();
        Queue.pop_front();
        // The local copy keeps the state alive through the merge, while Running tells WaitIdle
        // what is in work. The lock is given up for the long part, so other books can be requested
        // meanwhile.
        const std::shared_ptr<TBookJournals> job = Running;
        lock.unlock();

        // Making the next journal here spares the writer the creation of a file. The name is read
        // under the lock, the file made outside it, and the wish checked again afterwards because
        // the writer may have moved on or released the book.
        QString prepare;
        {
            std::lock_guard bookLock(job->Mutex);
            if (!job->Ready)
                prepare = job->WantReady;
        }
        if (!prepare.isEmpty()) {
            auto next = std::make_unique<QFile>(prepare);
            // Only a file made here: one the writer made itself meanwhile is its own.
            if (next->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
                WorkbookJournal::HoldForAppending(*next);
                std::lock_guard bookLock(job->Mutex);
                if (job->WantReady == prepare && !job->Ready) {
                    job->Ready = std::move(next);
                } else {
                    next->close(); // the writer let it go meanwhile
                    QFile::remove(prepare);
                }
            }
        }
        // The list and the flag are taken in one step. A journal sealed after this is not in the
        // copy, but its request sets Wanted again and so gets another run.
        QStringList journals;
        {
            std::lock_guard bookLock(job->Mutex);
            journals = job->Sealed;
            job->Wanted = false;
        }
        QElapsedTimer timer;
        timer.start();
        QString error;
        const bool merged = journals.isEmpty() || WorkbookJournal::Merge(job->Book, journals, nullptr, &error);
        const qint64 took = timer.elapsed();
        bool again = false;
        {
            std::lock_guard bookLock(job->Mutex);
            // Removes just the journals this run merged: with 1 and 2 taken and 3 sealed
            // meanwhile, 3 remains. This relies on others only adding at the end of Sealed while a
            // run is under way.
            if (merged)
                job->Sealed = job->Sealed.mid(journals.size());
            job->LastError = error;
            // A failure stays untold until UntoldMergeError hands it out; a success leaves nothing
            // to tell.
            job->ErrorTold = merged;
            job->LastMergeMs = double(took);
            job->LongestMergeMs = std::max(job->LongestMergeMs, double(took));
            job->Merges += journals.isEmpty() ? 0 : 1;
            // A merge of 300 ms is followed by a rest of 300 ms, and one that failed after 200 ms
            // by a rest of 1000 ms. MaybeMerge compares this with SteadyMs, so both must use the
            // same clock and unit.
            const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
            // Merging takes at most half of the time, and a merge that failed waits a while before the next.
            job->RestUntilMs = now + std::max<qint64>(took, merged ? 0 : 1000);
            // A failed merge is not repeated at once, even if wanted. Its journals stay in Sealed,
            // and the next request takes them along.
            again = job->Wanted && merged;
            job->Busy = again;
            job->Wanted = again;
        }
        lock.lock();
        // Clearing Running and queueing the book again happen under one lock, so WaitIdle cannot
        // take the gap between two runs for the end of the work.
        Running.reset();
        if (again)
            Queue.push_back(job);
        Idle.notify_all();
    }
}

namespace {

qint64 SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

namespace WorkbookJournal {

// Finds the end of a sheet in a workbook held in memory. Only when "EOF" is the sole cell of the
// last row are the rows above searched for the last filled one: with "EOF" in row 6 and rows 4 and
// 5 empty, RowsWithoutEof is 3. It does not go below 1.
TSheetEnd SheetEndOf(const Workbook& book, int sheet)
{
    TSheetEnd end;
    end.Name = book.SheetName(sheet);
    end.UsedRows = book.UsedRowCount(sheet);
    const std::vector<WorkbookCell> last = book.RowCells(sheet, end.UsedRows);
    end.EndsWithEof = !last.empty() && last[0].Kind == WorkbookCell::Type::Text && last[0].Text == EofText;
    end.RowsWithoutEof = end.UsedRows;
    if (end.EndsWithEof && last.size() == 1) {
        end.RowsWithoutEof = 1;
        for (int row = end.UsedRows - 1; row > 1; --row) {
            if (!book.RowCells(sheet, row).empty()) {
                end.RowsWithoutEof = row;
                break;
            }
        }
    }
    return end;
}

// Seals journals found on disk that nobody is writing, and asks for their merge without waiting
// for it. The journal in use here, those already sealed and those locked elsewhere are passed
// over; sealing one twice would upset the order of changes.
void MergeLeftJournals(const QString& book)
{
    auto state = TWorkbookMerger::Instance().Book(book);
    {
        std::lock_guard lock(state->Mutex);
        for (const QString& journal : JournalsOf(book)) {
            const QString path = QFileInfo(journal).absoluteFilePath();
            if (path != state->Current && !state->Sealed.contains(path) && !InUse(path))
                state->Sealed.append(path);
        }
        if (state->Sealed.isEmpty())
            return;
    }
    TWorkbookMerger::Instance().Request(state);
}

// Several stops in a row share one time budget instead of each waiting in full, and the budget
// refills with the time between calls. If StopWaitMs were 3000, a first wait of 2000 ms would
// leave 1000, and a call 500 ms later could wait 1500. Merges not finished by then simply go on.
void WaitForMergesAtStop()
{
    static qint64 budget = StopWaitMs;
    static qint64 lastEnd = 0;
    const qint64 start = SteadyMs();
    budget = std::min<qint64>(StopWaitMs, budget + (start - lastEnd));
    TWorkbookMerger::Instance().WaitIdle(QString(), int(std::max<qint64>(budget, 0)));
    lastEnd = SteadyMs();
    budget -= lastEnd - start;
}

} // namespace WorkbookJournal

// Pending records must be written first, because Release drops them. There is no caller left to
// tell of an error.
TJournalledBook::~TJournalledBook()
{
    QString error;
    WriteJournal(error);
    Release();
}

void TJournalledBook::Attach(const QString& path, std::vector<TSheetEnd> sheets)
{
    Release();
    Path = path;
    Journals = TWorkbookMerger::Instance().Book(path);
    Ends = std::move(sheets);
    Generation = 0;
    // Starts from the highest number on disk, so the next journal sorts after those still waiting
    // to be merged. In "log.xls.12.jnl" the second section from the end is 12.
    for (const QString& journal : WorkbookJournal::JournalsOf(path))
        Generation = std::max(Generation, journal.section('.', -2, -2).toInt());
    Entries = 0;
    Pending.clear();
    PendingRecords = 0;
}

// Brings a book fully up to date on the calling thread, then attaches it. The order matters:
// Release may queue a last merge, WaitIdle lets it end, and only then can the temporary file be
// deleted, as a running merge would be writing to it. Fails if a journal is still held by a
// writer.
bool TJournalledBook::TakeUp(const QString& path, QString& error)
{
    Release();
    TWorkbookMerger& merger = TWorkbookMerger::Instance();
    auto state = merger.Book(path);
    merger.WaitIdle(path);
    QFile::remove(WorkbookJournal::MergePath(path));
    const QStringList journals = WorkbookJournal::JournalsOf(path);
    if (std::any_of(journals.begin(), journals.end(), WorkbookJournal::InUse)) {
        error = QStringLiteral("\"%1\" is in use.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    std::vector<TSheetEnd> ends;
    const bool read = journals.isEmpty() ? WorkbookJournal::ScanSheets(path, ends, &error)
                                         : WorkbookJournal::Merge(path, journals, &ends, &error);
    if (!read)
        return false;
    {
        // The journals have been merged and deleted, so the paths noted before are void.
        std::lock_guard lock(state->Mutex);
        state->Sealed.clear();
    }
    Attach(path, std::move(ends));
    return true;
}

// Works in memory only; WriteJournal puts the entry on disk. The entry is framed into Pending as a
// copy, and one without a book or without changes is ignored.
void TJournalledBook::Append(const TJournalEntry& entry)
{
    if (Path.isEmpty() || entry.IsEmpty())
        return;
    Pending.append(entry.Framed());
    ++PendingRecords;
}

bool TJournalledBook::OpenJournal(QString& error, TJournalTrace& trace)
{
    std::unique_ptr<QFile> journal;
    // The next journal as the merging thread made it; else made here (the first of a workbook), under a
    // number no file has, which the merging thread may have taken meanwhile.
    for (int tries = 0; !journal && tries < 1000; ++tries) {
        const QString path = QFileInfo(WorkbookJournal::JournalPath(Path, Generation + 1)).absoluteFilePath();
        {
            std::lock_guard lock(Journals->Mutex);
            if (Journals->Ready && Journals->Ready->fileName() == path)
                journal = std::move(Journals->Ready);
        }
        if (journal)
            break;
        auto made = std::make_unique<QFile>(path);
        // Unbuffered: each record goes to the system as it is written, like the text logs' lines.
        if (made->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            WorkbookJournal::HoldForAppending(*made);
            journal = std::move(made);
            trace.MadeJournal = true;
        } else if (QFileInfo::exists(path)) {
            // The number is taken by another file, which must not be overwritten, so the next one
            // is tried.
            ++Generation;
        } else {
            error = QStringLiteral("Cannot save \"%1\": %2").arg(QDir::toNativeSeparators(Path), made->errorString());
            return false;
        }
    }
    if (!journal) {
        error = QStringLiteral("Cannot save \"%1\": no journal can be made").arg(QDir::toNativeSeparators(Path));
        return false;
    }
    const QString path = journal->fileName();
    Journal = std::move(journal);
    ++Generation;
    Entries = 0;
    // Current keeps MergeLeftJournals from sealing the journal being written, and WantReady tells
    // the merging thread which one to make during its next run.
    std::lock_guard lock(Journals->Mutex);
    Journals->Current = path;
    Journals->WantReady = QFileInfo(WorkbookJournal::JournalPath(Path, Generation + 1)).absoluteFilePath();
    return true;
}

// Writes the pending entries in one go. On failure they stay in Pending, so the next call writes
// them again together with what was added since. With nothing pending no journal is opened.
bool TJournalledBook::WriteJournal(QString& error, TJournalTrace* trace)
{
    TJournalTrace unused;
    TJournalTrace& t = trace ? *trace : unused;
    if (Pending.isEmpty() || Path.isEmpty())
        return true;
    if (!Journal) {
        const qint64 start = SteadyNs();
        t.OpenedJournal = true;
        const bool opened = OpenJournal(error, t);
        t.OpenNs += SteadyNs() - start;
        if (!opened)
            return false;
    }
    const qint64 start = SteadyNs();
    const qint64 before = Journal->size();
    const qint64 written = Journal->write(Pending);
    t.WriteNs += SteadyNs() - start;
    // If a journal of 500 bytes is to get 120 and only 80 arrive, it is cut back to 500. Left in
    // place, the 80 would hide every later entry from IndexJournal, which stops at the first
    // broken one.
    if (written != Pending.size()) {
        // A part of an entry would end the journal for a merge: it goes, and the whole is written again.
        error = QStringLiteral("Cannot save \"%1\": %2")
                    .arg(QDir::toNativeSeparators(Path),
                        written < 0 ? Journal->errorString() : QStringLiteral("the disk is full"));
        Journal->resize(before);
        Journal->seek(before);
        return false;
    }
    Entries += PendingRecords;
    Pending.clear();
    PendingRecords = 0;
    return true;
}

// Hands the current journal to the merging thread when the book is neither busy nor resting; now
// skips both checks. Cheap enough to call after a record, as the merge itself runs elsewhere.
void TJournalledBook::MaybeMerge(bool now, TJournalTrace* trace)
{
    if (Path.isEmpty())
        return;
    TJournalTrace unused;
    TJournalTrace& t = trace ? *trace : unused;
    // The destructor adds the elapsed time on each way out, the early returns included.
    struct TTimed {
        qint64 Start;
        qint64& Into;
        ~TTimed() { Into += SteadyNs() - Start; }
    } timed { SteadyNs(), t.MergeNs };
    {
        std::lock_guard lock(Journals->Mutex);
        t.MergeRunning = t.MergeRunning || Journals->Busy;
        if (!now && (Journals->Busy || SteadyMs() < Journals->RestUntilMs))
            return;
        // A journal without entries stays open for the next record. Resetting closes the file and
        // so gives up its lock; the path has gone into Sealed before, since it is read from the
        // open file.
        if (Entries > 0 && Journal) {
            t.Sealed = true;
            // The next record goes to the next journal, so that the merge reads a closed one.
            Journals->Sealed.append(QFileInfo(Journal->fileName()).absoluteFilePath());
            Journals->Current.clear();
            Journal.reset();
            Entries = 0;
        }
        // Journals left by a failed merge are still in Sealed, so this also leads to a new try
        // when nothing was added. Request locks the same mutex, which is why the block ends before
        // it is called.
        if (Journals->Sealed.isEmpty())
            return;
    }
    TWorkbookMerger::Instance().Request(Journals);
}

// Gives each failure out once, and an empty string otherwise. A later merge that fails sets it
// anew.
QString TJournalledBook::UntoldMergeError()
{
    if (!Journals)
        return {};
    std::lock_guard lock(Journals->Mutex);
    if (Journals->ErrorTold)
        return {};
    Journals->ErrorTold = true;
    return Journals->LastError;
}

// Detaches from the book; a second call does nothing. Records still in Pending are lost, so
// WriteJournal has to come first. The merge asked for goes on without this object, because the
// queue holds the shared state.
void TJournalledBook::Release()
{
    if (Path.isEmpty())
        return;
    MaybeMerge(true);
    std::unique_ptr<QFile> ready;
    {
        std::lock_guard lock(Journals->Mutex);
        // With WantReady cleared, a journal the merging thread is just making is deleted by that
        // thread; one already made is taken over and deleted here.
        Journals->Current.clear();
        Journals->WantReady.clear();
        ready = std::move(Journals->Ready);
    }
    // Journals that hold nothing to merge go.
    for (QFile* empty : { Journal.get(), ready.get() }) {
        if (empty) {
            empty->close();
            QFile::remove(empty->fileName());
        }
    }
    Journal.reset();
    Path.clear();
    Journals.reset();
    Ends.clear();
    Pending.clear();
    PendingRecords = 0;
}

// Seals what has been written and waits without limit for the merging thread. Records still in
// Pending are not included.
void TJournalledBook::WaitUntilSettled()
{
    MaybeMerge(true);
    if (!Path.isEmpty())
        TWorkbookMerger::Instance().WaitIdle(Path);
}

// Counts runs that had journals to merge, failed ones too, for every user of this book's shared
// state. The lock is needed because the merging thread updates the figures.
int TJournalledBook::Merges() const
{
    if (!Journals)
        return 0;
    std::lock_guard lock(Journals->Mutex);
    return Journals->Merges;
}

double TJournalledBook::LongestMergeMs() const
{
    if (!Journals)
        return 0;
    std::lock_guard lock(Journals->Mutex);
    return Journals->LongestMergeMs;
}
