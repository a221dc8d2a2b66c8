#include "WorkbookRead.h"
#include "FormatSettings.h"
#include "Workbook.h"
#include "WorkbookBiff.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Hand-made BIFF8 records, for files that our writer would never produce.
void Put16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8 & 0xFF));
}

void Put32(QByteArray& b, quint32 v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

QByteArray Rec(quint16 type, const QByteArray& body)
{
    QByteArray b;
    Put16(b, type);
    Put16(b, quint32(body.size()));
    return b + body;
}

QByteArray Bof(quint16 kind, quint16 version = 0x0600)
{
    QByteArray body;
    Put16(body, version);
    Put16(body, kind);
    return Rec(0x0809, body + QByteArray(12, '\0'));
}

QByteArray Eof()
{
    return Rec(0x000A, {});
}

QByteArray Number(quint16 row, quint16 column, double value, quint16 xf = 0)
{
    QByteArray body;
    Put16(body, row);
    Put16(body, column);
    Put16(body, xf);
    body.append(reinterpret_cast<const char*>(&value), 8);
    return Rec(0x0203, body);
}

QByteArray Xf(quint16 format)
{
    QByteArray body;
    Put16(body, 0);
    Put16(body, format);
    return Rec(0x00E0, body + QByteArray(16, '\0'));
}

QByteArray Format(quint16 index, const QByteArray& code)
{
    QByteArray body;
    Put16(body, index);
    Put16(body, quint32(code.size()));
    body.append('\0');
    return Rec(0x041E, body + code);
}

// A workbook stream: the globals' extra records, then one worksheet per entry of sheets.
QByteArray Stream(const QByteArray& globals, const QList<QByteArray>& sheets)
{
    QByteArray head = Bof(0x0005) + globals;
    const qsizetype boundSheetSize = 4 + 8 + 6;
    qsizetype offset = head.size() + sheets.size() * boundSheetSize + 4;
    QByteArray bound;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        QByteArray body;
        Put32(body, quint32(offset));
        body += QByteArray("\0\0\x06\0", 4) + QByteArray("Sheet") + char('1' + i);
        bound += Rec(0x0085, body);
        offset += Bof(0x0010).size() + sheets[i].size() + Eof().size();
    }
    QByteArray stream = head + bound + Eof();
    for (const QByteArray& sheet : sheets)
        stream += Bof(0x0010) + sheet + Eof();
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    return stream;
}

QByteArray Compound(const QByteArray& stream)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_TRUE(WriteCompoundFile(out, stream, &error)) << error.toStdString();
    return out.data();
}

class WorkbookReadTest : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(Dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QTemporaryDir Dir;
    FormatSettingsOverride Neutral { FormatSettings() };
};

// The reproducers of faults in the reader we used before (a stack overread, unbounded growth, a leak
// per failed open), and files damaged in every part of the compound file and of the workbook stream:
// each is refused with its reason, and the workbook that was open stays as it was.
TEST_F(WorkbookReadTest, HostileAndDamagedFilesAreRefusedWithAReason)
{
    const QByteArray good = Compound(Stream({}, { Number(0, 0, 1.5) }));
    auto patched = [&](const std::function<void(QByteArray&)>& change) {
        QByteArray bytes = good;
        change(bytes);
        return bytes;
    };
    const QByteArray name = QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
    const qsizetype directory = good.indexOf(name);
    ASSERT_GT(directory, 0);
    const qsizetype fat = (qsizetype(quint8(good[0x4C])) + 1) * 512;
    ASSERT_LT(fat + 8, good.size());

    const QString damaged = QStringLiteral("the file is damaged");
    const QString notBook = QStringLiteral("it is not an Excel 97-2003 workbook");
    struct Case {
        QString Name;
        QByteArray Bytes;
        QString Reason; // empty: any reason
    };
    QList<Case> cases;
    // The reproducers we know get their own reason; any later find of a fuzz run, some reason.
    const QHash<QString, QString> reproReasons {
        { "workbook_iconv_onebyte_insert_5633B.xls", damaged },
        { "workbook_iconv_stack_overread_512B.xls", notBook }, // its mini sector size is not 64 bytes
        { "workbook_leak_215B.bin", notBook }, // a bare record stream of an older format
        { "workbook_oom_3825B.xls", damaged },
    };
    const QDir repro(QStringLiteral(LOGRIFT_SOURCE_DIR "/tests/fuzz/crashes/workbook"));
    for (const QString& file : repro.entryList(QDir::Files)) {
        QFile in(repro.filePath(file));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        cases.append({ file, in.readAll(), reproReasons.value(file) });
    }
    for (const QString& file : reproReasons.keys())
        EXPECT_TRUE(repro.exists(file)) << file.toStdString();
    cases.append({ "empty.xls", {}, notBook });
    cases.append({ "text.xls", "Time\tValue\r\n", notBook });
    cases.append({ "header only.xls", good.left(512), damaged });
    cases.append({ "cut.xls", good.left(good.size() / 2), damaged });
    cases.append({ "no stream.xls", patched([&](QByteArray& b) { b[directory + 14] = 'c'; }), "it holds no workbook" });
    cases.append({ "looping chain.xls", patched([&](QByteArray& b) {
                      b[fat] = 0;
                      b[fat + 1] = b[fat + 2] = b[fat + 3] = 0;
                  }),
        damaged });
    cases.append({ "stream size.xls", patched([&](QByteArray& b) { b[directory + 123] = 0x40; }), damaged });
    cases.append({ "no allocation table.xls", patched([&](QByteArray& b) { b[0x2C] = 0; }), damaged });
    cases.append({ "sector size.xls", patched([&](QByteArray& b) { b[0x1E] = 20; }), notBook });
    cases.append({ "excel 5.xls", Compound(Bof(0x0005, 0x0500) + Eof() + QByteArray(4096, '\0')), notBook });
    cases.append({ "password.xls", Compound(Stream(Rec(0x002F, QByteArray(6, '\0')), { Number(0, 0, 1) })),
        "it is protected by a password" });
    cases.append({ "no sheet.xls", Compound(Stream({}, {})), "it holds no worksheet" });
    cases.append({ "short number.xls", Compound(Stream({}, { Rec(0x0203, QByteArray(8, '\0')) })), damaged });
    cases.append({ "string index.xls", Compound(Stream({}, { Rec(0x00FD, QByteArray("\0\0\0\0\0\0\x05\0\0\0", 10)) })),
        damaged });
    cases.append({ "record past end.xls",
        Compound(Bof(0x0005) + QByteArray("\x85\0\xff\x7f", 4) + QByteArray(4096, '\0')), damaged });
    QByteArray endless = Stream({}, { Number(0, 0, 1) });
    endless.replace(endless.lastIndexOf(Eof()), 4, QByteArray(4, '\0'));
    cases.append({ "sheet without end.xls", Compound(endless), damaged });

    Workbook book;
    ASSERT_TRUE(book.WriteText(1, 1, 1, "kept"));
    for (const Case& c : cases) {
        const QString path = Write(c.Name, c.Bytes);
        EXPECT_FALSE(book.Open(path)) << c.Name.toStdString();
        const QString prefix = "Cannot open \"" + path + "\": ";
        EXPECT_TRUE(book.LastError().startsWith(prefix) && book.LastError().size() > prefix.size() + 2)
            << c.Name.toStdString() << ": " << book.LastError().toStdString();
        if (!c.Reason.isEmpty()) {
            EXPECT_EQ(book.LastError(), prefix + c.Reason + ".") << c.Name.toStdString();
        }
        WorkbookCell cell;
        ASSERT_TRUE(book.ReadCell(1, 1, 1, &cell));
        EXPECT_EQ(cell.Text, "kept");
    }
    // The unchanged file opens.
    ASSERT_TRUE(book.Open(Write("good.xls", good))) << book.LastError().toStdString();
    WorkbookCell cell;
    ASSERT_TRUE(book.ReadCell(1, 1, 1, &cell));
    EXPECT_EQ(cell.Number, 1.5);
}

// Memory follows the cells a file holds, never what its records claim; and what the cells of one open
// may take together is bounded: one full sheet opens, a file with more is refused.
TEST_F(WorkbookReadTest, MemoryOfAnOpenIsBounded)
{
    QByteArray dimension;
    Put32(dimension, 0);
    Put32(dimension, 0xFFFFFFFF);
    Put16(dimension, 0);
    Put16(dimension, 0xFFFF);
    Put16(dimension, 0);
    QByteArray sst;
    Put32(sst, 0xFFFFFFFF);
    Put32(sst, 0xFFFFFFFF);
    const QString claims = Write("claims.xls",
        Compound(Stream(Rec(0x00FC, sst), { Rec(0x0200, dimension) + Number(65535, 255, 7) + Number(65535, 300, 8) })));
    Workbook book;
    ASSERT_TRUE(book.Open(claims)) << book.LastError().toStdString();
    EXPECT_EQ(book.UsedRowCount(1), 65536);
    WorkbookCell cell;
    ASSERT_TRUE(book.ReadCell(1, 65536, 256, &cell));
    EXPECT_EQ(cell.Number, 7);

    // Every row with a value in its last column: a full sheet's cells.
    QByteArray full;
    for (int row = 0; row < Workbook::MaxRows; ++row)
        full += Number(quint16(row), 255, row);
    const QString one = Write("one.xls", Compound(Stream({}, { full })));
    ASSERT_TRUE(book.Open(one)) << book.LastError().toStdString();
    EXPECT_EQ(book.UsedRowCount(1), Workbook::MaxRows);
    const QString two = Write("two.xls", Compound(Stream({}, { full, full })));
    EXPECT_FALSE(book.Open(two));
    EXPECT_EQ(book.LastError(), "Cannot open \"" + two + "\": it holds more cells than this program can open.");
    EXPECT_EQ(book.FileName(), one);
}

// Numbers shown as dates or times read as ISO texts, as the cell shows them.
TEST_F(WorkbookReadTest, DateFormattedNumbersReadAsIsoTexts)
{
    const QByteArray globals = Format(164, "hh:mm") + Format(165, "[Red]\"due \"mmm yyyy") + Format(166, "0.00\"d\"")
        + Xf(0) + Xf(14) + Xf(22) + Xf(164) + Xf(165) + Xf(166) + Xf(21);
    const QString path = Write("dates.xls",
        Compound(Stream(globals,
            { Number(0, 0, 45000, 1) + Number(0, 1, 45000.5, 2) + Number(0, 2, 0.75, 3) + Number(0, 3, 45000.25, 4)
                + Number(0, 4, 45000, 5) + Number(0, 5, 12.5, 0) + Number(0, 6, 59, 1) + Number(0, 7, 61, 1)
                + Number(0, 8, 1.0 / 3, 6) })));
    Workbook book;
    ASSERT_TRUE(book.Open(path)) << book.LastError().toStdString();
    const QStringList expected { "2023-03-15", "2023-03-15 12:00:00", "18:00:00", "2023-03-15", "45000", "12.5",
        "1900-02-28", "1900-03-01", "08:00:00" };
    for (int c = 1; c <= expected.size(); ++c) {
        WorkbookCell cell;
        ASSERT_TRUE(book.ReadCell(1, 1, c, &cell));
        EXPECT_EQ(cell.ToText(), expected[c - 1]) << c;
    }
}

// Every kind of cell record a spreadsheet application writes: RK and MULRK numbers, shared strings that run
// on into a CONTINUE record in the other width and carry formatting runs, LABEL texts, truth values, the
// last results of formulas (a number, and a text in the STRING record after it); the cells of a chart drawn
// on the sheet are no cells of the sheet.
TEST_F(WorkbookReadTest, EveryCellRecordKindReads)
{
    auto cellHead = [](quint16 row, quint16 column, quint16 xf = 0) {
        QByteArray b;
        Put16(b, row);
        Put16(b, column);
        Put16(b, xf);
        return b;
    };
    auto text16 = [](const QByteArray& latin1) {
        QByteArray b;
        Put16(b, quint32(latin1.size()));
        return b + '\0' + latin1;
    };
    QByteArray sst;
    Put32(sst, 3);
    Put32(sst, 3);
    sst += text16("hello");
    Put16(sst, 3); // "abc" with one formatting run
    sst += '\x08';
    Put16(sst, 1);
    sst += QByteArray("abc") + QByteArray(4, '\0');
    sst += text16("spl").replace(0, 1, "\x06"); // six characters, three here, three in 16 bits after
    QByteArray rest("\x01", 1);
    for (char c : QByteArray("it!"))
        rest += QByteArray(1, c) + '\0';
    const QByteArray globals = Rec(0x00FC, sst) + Rec(0x003C, rest) + Xf(0) + Xf(14);

    QByteArray rk = cellHead(0, 1);
    Put32(rk, 1234u << 2 | 2);
    QByteArray mulrk;
    Put16(mulrk, 1);
    Put16(mulrk, 0);
    Put16(mulrk, 1);
    Put32(mulrk, 45000u << 2 | 2);
    Put16(mulrk, 0);
    Put32(mulrk, 17u << 2 | 3);
    Put16(mulrk, 1);
    QByteArray sst0 = cellHead(2, 0), sst2 = cellHead(2, 1);
    Put32(sst0, 0);
    Put32(sst2, 2);
    QByteArray boolean = cellHead(3, 1) + QByteArray("\x01\0", 2);
    QByteArray error = cellHead(3, 2) + QByteArray("\x07\x01", 2);
    const double half = 2.5;
    QByteArray formula = cellHead(4, 0) + QByteArray(reinterpret_cast<const char*>(&half), 8) + QByteArray(6, '\0');
    QByteArray textFormula = cellHead(4, 1) + QByteArray(6, '\0') + QByteArray("\xff\xff", 2) + QByteArray(6, '\0');
    const QByteArray cells = Number(0, 0, 7.25) + Rec(0x027E, rk) + Rec(0x00BD, mulrk) + Rec(0x00FD, sst0)
        + Rec(0x00FD, sst2) + Rec(0x0204, cellHead(3, 0) + text16("label")) + Rec(0x0205, boolean) + Rec(0x0205, error)
        + Rec(0x0006, formula) + Rec(0x0006, textFormula) + Rec(0x0207, text16("formula text")) + Bof(0x0020)
        + Number(9, 9, 1) + Eof();
    const QString path = Write("kinds.xls", Compound(Stream(globals, { cells })));

    Workbook book;
    ASSERT_TRUE(book.Open(path)) << book.LastError().toStdString();
    QStringList read;
    for (int r = 1; r <= book.UsedRowCount(1); ++r)
        for (int c = 1; c <= 3; ++c) {
            WorkbookCell cell;
            ASSERT_TRUE(book.ReadCell(1, r, c, &cell));
            read << cell.ToText();
        }
    EXPECT_EQ(read,
        QStringList({ "7.25", "1234", "", "2023-03-15", "0.17", "", "hello", "split!", "", "label", "1", "", "2.5",
            "formula text", "" }));
}

} // namespace
