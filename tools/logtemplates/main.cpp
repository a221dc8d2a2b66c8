// Builds the workbook log templates from the text ones at build time: "<name>.xlt" with one sheet per
// item group that has a "<name>.<group>.txtt", in group order, whose rows are the text template's lines
// split at the tabs; and the summary log's "Mon_Device.xlt" with its four part sheets.
//
//   logtemplates <folder of the .txtt files> <output folder> <name>...
#include "LogFiles.h"
#include "Workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstdio>

namespace {

// Only blank lines at the end are dropped. Those in between stay, so a line's place in the text is
// also its row on the sheet.
QStringList TemplateLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Stateless makes a character cut off at the end of the file an error instead of holding it
    // back for a next call. One bad sequence anywhere has the whole file read again as Latin-1,
    // which has a character for each byte and so cannot fail.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    // The pair \r\n is tried first so that it counts as one break; otherwise "a\r\nb" would give
    // three lines with an empty one in the middle.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The result is always false, so a caller can report and give up in one return, also as the right
// side of ||, where it runs only after a failure.
bool Fail(const QString& message)
{
    std::fprintf(stderr, "logtemplates: %s\n", qPrintable(message));
    return false;
}

bool WriteSheet(Workbook& book, const QString& name, const QStringList& lines)
{
    // A lone, empty "Sheet1" is taken over by renaming it, so it does not stay in front of the
    // template's sheets. Later calls find another name there and add a sheet.
    if (book.SheetCount() == 1 && book.SheetName(1) == QLatin1String("Sheet1") && book.UsedRowCount(1) == 1) {
        WorkbookCell first;
        book.ReadCell(1, 1, 1, &first);
        if (first.IsBlank() && !book.RenameSheet(1, name))
            return Fail(book.LastError());
    } else if (!book.AddSheet(name)) {
        return Fail(book.LastError());
    }
    // Sheets count from 1, so the count is the index of the last one: the sheet just renamed, or
    // the one AddSheet put at the end.
    const int sheet = book.SheetCount();
    for (int row = 0; row < lines.size(); ++row) {
        QList<WorkbookCell> cells;
        // Empty fields are kept, so "a\t\tb" puts b in column 3.
        for (const QString& title : lines[row].split('\t'))
            cells.append(WorkbookCell::FromText(title));
        // Cells beyond MaxColumns are cut off without a message.
        if (!book.WriteRow(sheet, row + 1, 1, cells.mid(0, Workbook::MaxColumns)))
            return Fail(book.LastError());
    }
    return true;
}

bool BuildFamily(const QDir& source, const QString& output, const QString& name)
{
    Workbook book;
    book.SetConvertNumericTexts(false); // titles stay texts
    int sheets = 0;
    for (int group = 0; group < ItemGroupCount; ++group) {
        const QString path = source.filePath(name + '.' + ItemGroupName(group) + QStringLiteral(".txtt"));
        if (!QFile::exists(path))
            continue;
        if (!WriteSheet(book, ItemGroupName(group), TemplateLines(path)))
            return false;
        ++sheets;
    }
    // Single groups may lack a text template, but a name without one at all stops the run.
    if (sheets == 0)
        return Fail(QStringLiteral("no text template of %1").arg(name));
    return book.SaveAs(QDir(output).filePath(name + QStringLiteral(".xlt"))) || Fail(book.LastError());
}

bool BuildSummary(const QString& output)
{
    Workbook book;
    book.SetConvertNumericTexts(false);
    for (const char* part : { "EP_IMP", "EP_EXP", "EP_TOTAL", "DMD_P" }) {
        if (!WriteSheet(book, QString::fromLatin1(part), { QStringLiteral("Time") }))
            return false;
    }
    return book.SaveAs(QDir(output).filePath(QStringLiteral("Mon_Device.xlt"))) || Fail(book.LastError());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: logtemplates <text template folder> <output folder> <name>...\n");
        return 2;
    }
    const QDir source(args[1]);
    if (!QDir().mkpath(args[2]))
        return Fail(QStringLiteral("cannot create %1").arg(args[2])) ? 0 : 1;
    // The first family that fails ends the run, before the summary workbook is written. With no
    // names given only the summary is built.
    for (const QString& name : args.mid(3)) {
        if (!BuildFamily(source, args[2], name))
            return 1;
    }
    return BuildSummary(args[2]) ? 0 : 1;
}
