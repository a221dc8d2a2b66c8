/*
 * Writes one row per logging cycle with the energy and demand figures of several devices side by
 * side and their sum, to one text file per quantity or one workbook with a sheet per quantity.
 * Choose picks the members and takes format and folder from the first, then Open continues or
 * starts a numbered set of files. For each cycle StartRow empties the cells, TakeRecordCells
 * collects them per member and WriteRow adds them up and stores the row. Names runs parallel to
 * Members, so both must keep the same order. Unsaved rows wait for the next write, and Close makes
 * the last attempt.
 */
#include "SummaryLog.h"

#include "DeviceLogging.h"
#include "FormatSettings.h"
#include "LogFileNames.h"
#include "LoggingRun.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Used for workbook sheets only; the text files get their end line through the AppendEOFLine
// argument of FlushLogTextFile.
const QString EofText = QStringLiteral("EOF");

// Where a family keeps the summed quantities in its energy and demand arrays: an index, Zero (the
// family has no such value, the cell is always 0) or ImpPlusExp (energy[0] + energy[1]).
constexpr int Zero = -1;
constexpr int ImpPlusExp = -2;
// Imp, Exp and Total index the energy values of a record, Demand and DemandPlus its demand values.
struct TSummaryRule {
    const char* Template;
    int Imp, Exp, Total, Demand;
    int DemandPlus = Zero; // a second demand added to the first
};
// Example: a "Mon_Ombrel850" device shows energy[3] as both import and total, 0 as export, and
// demand[6] as demand.
constexpr TSummaryRule Rules[] = {
    { "Mon_QuorvaK", 0, 1, 5, 0 },
    { "Mon_Quorva-P", 0, 1, 2, 0 }, // below firmware "3.01" EP_TOTAL is ImpPlusExp, see below
    { "Mon_Quorva-P9", 0, 1, 2, 0 }, { "Mon_Ombrel850", 3, Zero, 3, 6 }, { "Mon_Quorva", 0, 1, 4, 0 },
    { "Mon_Ferix600", 0, 1, 2, Zero },
    { "Mon_Quorva-R", 0, 1, 5, 12, 13 }, // active power demand: imported plus exported
};

// An index outside the list, the negative markers included, reads as 0, so a record with fewer
// values than a rule expects gives 0 and not an empty cell.
double Element(const QList<double>& values, int index)
{
    return index >= 0 && index < values.size() ? values[index] : 0.0;
}

// Returns the template's lines without the blank ones at its end; blank lines further up stay.
QStringList ReadLines(const QString& path, QString& error)
{
    QStringList lines;
    if (!ReadLogTemplate(path, lines, error))
        return {};
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Callers judge success by the error text alone, because an empty template also gives an empty
    // list; a text left from an earlier step would look like a failure here.
    error.clear();
    return lines;
}

} // namespace

// The name is part of both the output file name and the template file name. In a workbook the
// part's position counts instead: part 0 is sheet 1.
QString SummaryPartName(int part)
{
    static const char* const Names[SummaryPartCount] = { "EP_IMP", "EP_EXP", "EP_TOTAL", "DMD_P" };
    return part >= 0 && part < SummaryPartCount ? QString::fromLatin1(Names[part]) : QString();
}

TSummaryCells SummaryDeviceCells(const TLoggedForm* form)
{
    if (!form)
        return {}; // a member closed since the start: empty cells
    return SummaryDeviceCells(form->LoggingSettings(), MonitoringRecord(*form));
}

// A cell ends in one of three states: a number, 0 for a quantity the device does not log, or empty
// for one it logs but did not receive. Only the empty state keeps WriteRow from forming a sum.
TSummaryCells SummaryDeviceCells(const TLoggingSettings& settings, const TLogRecord& record)
{
    TSummaryCells cells;
    const TSummaryRule* rule = nullptr;
    for (const TSummaryRule& r : Rules) {
        // The whole name must match, so "Mon_Quorva" does not catch "Mon_Quorva-P" and the order
        // of the table does not matter.
        if (settings.TemplateName == QLatin1String(r.Template))
            rule = &r;
    }
    const QList<double>& energy = record.Groups[igEnergy].Values;
    const QList<double>& demand = record.Groups[igDemand].Values;
    // Turns an index of the rule into an energy value. With energy values 10 and 4, ImpPlusExp
    // gives 14, and a template without a rule gives 0.
    const auto pick = [&](int index) {
        if (!rule || index == Zero)
            return 0.0;
        if (index == ImpPlusExp)
            return Element(energy, 0) + Element(energy, 1);
        return Element(energy, index);
    };
    int total = rule ? rule->Total : Zero;
    // The Quorva-P below firmware "3.01" has no total of its own (a plain text comparison).
    if (rule && QLatin1String(rule->Template).startsWith(QLatin1String("Mon_Quorva-P"))
        && settings.FirmwareVersion < QLatin1String("3.01"))
        total = ImpPlusExp;
    // Not logged is a definite 0, so a device that logs only demand does not hold back the energy
    // sums of the others.
    if (!settings.Items[liEnergy]) {
        cells[spEpImp] = cells[spEpExp] = cells[spEpTotal] = 0.0;
    } else if (record.Groups[igEnergy].Received) {
        // These cells stay empty when the group is logged but did not arrive, which marks the row
        // as incomplete in WriteRow.
        cells[spEpImp] = pick(rule ? rule->Imp : Zero);
        cells[spEpExp] = pick(rule ? rule->Exp : Zero);
        cells[spEpTotal] = pick(total);
    }
    if (!settings.Items[liDemand])
        cells[spDmdP] = 0.0;
    else if (record.Groups[igDemand].Received)
        cells[spDmdP] = rule && rule->Demand != Zero
            ? Element(demand, rule->Demand) + (rule->DemandPlus != Zero ? Element(demand, rule->DemandPlus) : 0.0)
            : 0.0;
    return cells;
}

TSummaryLog::TSummaryLog() = default;

TSummaryLog::~TSummaryLog()
{
    Close();
}

// Starts the selection afresh and must run before Open, which relies on the Members, Format and
// Folder set here. It opens no file itself.
void TSummaryLog::Choose(const QList<TLoggedForm*>& forms, bool enabled)
{
    Members.clear();
    Names.clear();
    Energy = Demand = false;
    Format = lfText;
    Folder.clear();
    RecordsWritten = 0;
    std::optional<TLoggingSettings> reference;
    for (TLoggedForm* form : forms) {
        // Cleared on every form first, so that a device left out this time does not keep the mark
        // of an earlier run.
        form->LoggingCycle().InSummaryLog = false;
        if (!enabled || !IsLoggedDevice(*form))
            continue;
        const TLoggingSettings s = form->LoggingSettings();
        const bool energy = s.Items[liEnergy];
        const bool demand = s.Items[liDemand];
        if (!energy && !demand)
            continue;
        // The first device that logs energy or demand sets the terms; a later one joins only with
        // the same interval, duration limit, format and folder. Durations count only when limited:
        // two unlimited devices with 10 and 20 still share the log.
        if (!reference) {
            reference = s;
            Format = s.FileFormat;
            Folder = s.FilePath;
        } else if (s.Interval != reference->Interval || s.IntervalInSeconds != reference->IntervalInSeconds
            || s.DurationLimited != reference->DurationLimited || s.FileFormat != reference->FileFormat
            || s.FilePath != reference->FilePath || (s.DurationLimited && s.Duration != reference->Duration)) {
            continue;
        }
        // A device beyond the column limit is left out, and adds no parts either.
        if (int(Members.size()) + 3 > MaxColumns)
            continue;
        // The log has a part as soon as one member needs it; members that do not log that quantity
        // show 0 there.
        Energy = Energy || energy;
        Demand = Demand || demand;
        form->LoggingCycle().InSummaryLog = true;
        Members.push_back({ form->LoggedExchange()->FormObject(), form, {} });
        Names.append(CleanLogFileName(s.FileName, s.DefaultFileName));
    }
}

bool TSummaryLog::IsMember(const TLoggedForm* form) const
{
    // The null check matters because a closed member's Live() is null too and would otherwise
    // match a null form.
    return form && std::any_of(Members.begin(), Members.end(), [form](const auto& m) { return m.Live() == form; });
}

// The member keeps its place in the list, so the columns stay under their headings. From then on
// its cells are empty, and no sum can be formed for the rest of the run.
void TSummaryLog::Release(const TLoggedForm* form)
{
    for (TMember& member : Members)
        if (member.Live() == form)
            member.Alive.clear();
}

int TSummaryLog::LiveMemberCount() const
{
    return int(
        std::count_if(Members.begin(), Members.end(), [](const auto& member) { return member.Live() != nullptr; }));
}

TLoggedForm* TSummaryLog::FirstMember() const
{
    for (const auto& member : Members) {
        if (member.Live())
            return member.Live();
    }
    return nullptr;
}

// The three energy parts come and go together; demand stands on its own.
bool TSummaryLog::HasPart(int part) const
{
    return part == spDmdP ? Demand : Energy;
}

// The first set carries no number: "yyyymmdd.EP_IMP.txt", then "yyyymmdd.2.EP_IMP.txt" for the
// second.
QString TSummaryLog::PartPath(int sequence, int part) const
{
    QString path = Folder + '/' + DateText + '.';
    if (sequence > 1)
        path += QString::number(sequence) + '.';
    return path + SummaryPartName(part) + (Format == lfCsv ? QStringLiteral(".csv") : QStringLiteral(".txt"));
}

QString TSummaryLog::BookPath(int sequence) const
{
    return Folder + '/' + DateText + (sequence > 1 ? '.' + QString::number(sequence) : QString()) + ".xls";
}

bool TSummaryLog::SetInUse(int sequence) const
{
    // Journals without their workbook still name the log: a new workbook there would take them in.
    if (Format == lfWorkbook)
        return QFileInfo::exists(BookPath(sequence)) || !WorkbookJournal::JournalsOf(BookPath(sequence)).isEmpty();
    // Looks at all four parts, not just the ones this log keeps, so an energy log and a demand log
    // of one date never share a number. One existing file is enough.
    for (int part = 0; part < SummaryPartCount; ++part) {
        if (QFileInfo::exists(PartPath(sequence, part)))
            return true;
    }
    return false;
}

QStringList TSummaryLog::Files() const
{
    if (!Opened)
        return {};
    if (Format == lfWorkbook)
        return { BookPath(Sequence) };
    QStringList files;
    for (int part = 0; part < SummaryPartCount; ++part) {
        if (HasPart(part))
            files.append(PartPath(Sequence, part));
    }
    return files;
}

QStringList TSummaryLog::HeaderCells() const
{
    QStringList cells { QStringLiteral("Time") };
    cells += Names;
    cells.append(QStringLiteral("Sum"));
    return cells;
}

// With no members it returns true without opening anything, and WriteRow then skips its rows.
// DateText and the choice of members must be in place before the call.
bool TSummaryLog::Open(const TLogOptions& options, bool continueToday, QString& error)
{
    Options = options;
    if (Members.empty())
        return true;
    // What an earlier log still has unsaved is kept and saved with the next rows.
    for (TLogTextFile& file : TextFiles) {
        // Only files with text still waiting are kept aside; FlushText tries them again ahead of
        // the current ones.
        if (!file.Pending.isEmpty())
            RetiredText.push_back(std::make_unique<TLogTextFile>(file));
        file = TLogTextFile();
    }
    if (Book) {
        // A book with unwritten entries moves to RetiredBooks, where WriteRow and Close try its
        // journal again; one with nothing left is let go at once.
        if (Book->HasUnwritten())
            RetiredBooks.push_back(std::move(Book));
        else
            Book->Release();
        Book.reset();
    }
    Opened = false;
    // Devices may have been renamed since Choose; the headings below and the later comparison in
    // NamesChanged both use these names.
    Names = CurrentNames();
    // DateText becomes part of every path below, so it is checked before a file is looked for or
    // made.
    if (Folder.isEmpty() || !SafeLogNamePart(DateText)) {
        error = QStringLiteral("No folder is set for the summary log.");
        return false;
    }
    if (Format != lfText && Format != lfCsv && Format != lfWorkbook)
        return true;
    Opened = Format == lfWorkbook ? OpenWorkbook(continueToday, error) : OpenText(continueToday, error);
    return Opened;
}

bool TSummaryLog::OpenText(bool continueToday, QString& error)
{
    int lastSet = 0;
    // Counts up to the first unused number. With sets 1 and 2 present lastSet is 2: continuing
    // takes up set 2, a fresh start uses 3.
    while (lastSet < 9999 && SetInUse(lastSet + 1))
        ++lastSet;
    int rows = 0;
    if (continueToday && lastSet > 0 && TakeUpText(lastSet, rows)) {
        // The row count never falls below the line before the first data row. With MonDataStartRow
        // 5, a set of 10 lines gives 10 and a set of 2 lines gives 4.
        RowIndex = std::max(rows, std::max(Options.MonDataStartRow, 2) - 1);
        return true;
    }
    Sequence = lastSet + 1;
    const QChar separator = Format == lfCsv ? QChar(',') : QChar('\t');
    QStringList header;
    for (const QString& cell : HeaderCells())
        header.append(QuoteCsvField(cell, separator));
    const QString folder = Options.TemplateFolder.isEmpty() ? ProgramFolder() + "TMPL/" : Options.TemplateFolder;
    for (int part = 0; part < SummaryPartCount; ++part) {
        if (!HasPart(part))
            continue;
        const QString path = QDir(folder).filePath("Mon_Device." + SummaryPartName(part)
            + (Format == lfCsv ? QStringLiteral(".csvt") : QStringLiteral(".txtt")));
        QStringList lines = ReadLines(path, error);
        if (!error.isEmpty())
            return false;
        // An empty template still needs a first line for the headings to go into.
        if (lines.isEmpty())
            lines.append(QString());
        // Only the template's first line gives way to the headings; the lines under it are kept as
        // they are.
        lines[0] = header.join(separator);
        TextFiles[part].Path = PartPath(Sequence, part);
        TextFiles[part].Header = lines;
    }
    RowIndex = std::max(Options.MonDataStartRow, 2) - 1;
    return true;
}

bool TSummaryLog::TakeUpText(int sequence, int& rows)
{
    Sequence = sequence;
    const QChar separator = Format == lfCsv ? QChar(',') : QChar('\t');
    QStringList header;
    for (const QString& cell : HeaderCells())
        header.append(QuoteCsvField(cell, separator));
    rows = 0;
    for (int part = 0; part < SummaryPartCount; ++part) {
        if (!HasPart(part))
            continue;
        TLogTextFile& file = TextFiles[part];
        file = TLogTextFile();
        file.Path = PartPath(sequence, part);
        int lines = 0;
        QString first;
        // A part missing or unreadable: the whole log starts again, under a new number.
        if (!CountLogTextFile(file.Path, lines, first))
            return false;
        file.Header = { header.join(separator) };
        file.OnDisk = true;
        // The headings differ when a device was renamed or the members changed since the file was
        // written, so the first line is marked as due.
        file.FirstLineDue = first != file.Header[0];
        // The parts can differ in length, since WriteRow leaves out an incomplete row part by
        // part; the longest one decides.
        rows = std::max(rows, lines);
    }
    return true;
}

// Brings the sheets in line with this log: enough sheets, current headings, and an end mark that
// fits the options. The changes go into the journal, not straight into the workbook file.
bool TSummaryLog::PrepareSheets(bool fixEof, QString& error)
{
    std::vector<TSheetEnd>& ends = Book->Sheets();
    TJournalEntry entry;
    // A sheet per part: a workbook with fewer gets "SheetN" sheets.
    for (int k = int(ends.size()) + 1; ends.size() < size_t(SummaryPartCount); ++k) {
        // Names already taken are passed over, ignoring case. A book with "Data" and "Sheet3"
        // starts at 3, skips it and gets "Sheet4" and "Sheet5".
        const QString name = QStringLiteral("Sheet%1").arg(k);
        if (std::any_of(ends.begin(), ends.end(),
                [&](const TSheetEnd& end) { return end.Name.compare(name, Qt::CaseInsensitive) == 0; }))
            continue;
        entry.AddSheet(int(ends.size()) + 1, name);
        TSheetEnd added;
        added.Name = name;
        ends.push_back(added);
    }
    QList<WorkbookCell> header;
    for (const QString& text : HeaderCells())
        header.append(WorkbookCell::FromText(text));
    for (int part = 0; part < SummaryPartCount; ++part) {
        if (!HasPart(part))
            continue;
        const int sheet = part + 1;
        // Taken only after the loop above has added its sheets, because growing the vector would
        // leave the reference dangling.
        const TSheetEnd& end = ends[size_t(part)];
        entry.SetCells(sheet, 1, 1, header);
        TPartSheet& state = Sheets[part];
        // The headings fill row 1 even on a blank sheet, so at least one row counts as used.
        state.UsedRows = std::max(end.UsedRows, 1);
        state.EndsWithEof = end.EndsWithEof && state.UsedRows > 1; // the header took the first row
        // Only a workbook taken up again gets a missing end mark here; a new one receives it with
        // its first row. A sheet already at the row limit has no room for it.
        if (fixEof && Options.AppendEOFLine && !state.EndsWithEof && state.UsedRows < Workbook::MaxRows) {
            entry.SetCells(sheet, ++state.UsedRows, 1, { WorkbookCell::FromText(EofText) });
            state.EndsWithEof = true;
        } else if (!Options.AppendEOFLine && state.EndsWithEof) {
            // The option was switched off since the last run: the old mark is blanked and the next
            // row can go right below the data.
            entry.SetCells(sheet, state.UsedRows, 1, { WorkbookCell() });
            state.UsedRows = std::max(end.RowsWithoutEof, 1);
            state.EndsWithEof = false;
        }
    }
    Book->Append(entry);
    return Book->WriteJournal(error);
}

bool TSummaryLog::TakeUpWorkbook(int sequence, int& rows)
{
    Sequence = sequence;
    auto book = std::make_unique<TJournalledBook>();
    QString error;
    if (!book->TakeUp(BookPath(sequence), error))
        return false;
    // Book is replaced only after TakeUp succeeded; on failure it stays empty and OpenWorkbook
    // makes a new file.
    Book = std::move(book);
    // What the journal cannot take now goes with the next row.
    PrepareSheets(true, error);
    rows = 0;
    for (int part = 0; part < SummaryPartCount; ++part) {
        // The end mark is not a data row: 11 used rows with the mark count as 10.
        if (HasPart(part))
            rows = std::max(rows, Sheets[part].UsedRows - (Sheets[part].EndsWithEof ? 1 : 0));
    }
    return true;
}

bool TSummaryLog::OpenWorkbook(bool continueToday, QString& error)
{
    int lastSet = 0;
    while (lastSet < 9999 && SetInUse(lastSet + 1))
        ++lastSet;
    int rows = 0;
    bool opened = continueToday && lastSet > 0 && TakeUpWorkbook(lastSet, rows);
    if (opened) {
        RowIndex = std::max(rows, std::max(Options.MonDataStartRow, 2) - 1);
    } else {
        Sequence = lastSet + 1;
        const QString folder = Options.TemplateFolder.isEmpty() ? ProgramFolder() + "TMPL/" : Options.TemplateFolder;
        const QString templatePath = QDir(folder).filePath(QStringLiteral("Mon_Device.xlt"));
        if (!LogTemplateFits(templatePath, MaxWorkbookTemplateSize, error))
            return false;
        Workbook tmpl;
        if (!tmpl.OpenTemplate(templatePath)) {
            error = tmpl.LastError();
            return false;
        }
        if (!QDir().mkpath(Folder)) {
            error = QStringLiteral("%1: the folder cannot be created").arg(QDir::toNativeSeparators(Folder));
            return false;
        }
        // Made whole at once, so that a folder that cannot take it is told when the log opens; the header
        // and the rows follow through the journal.
        if (!tmpl.SaveAsNew(BookPath(Sequence))) {
            error = tmpl.LastError();
            return false;
        }
        std::vector<TSheetEnd> ends;
        // Sheet numbers start at 1, while the list built here starts at 0 and so lines up with the
        // part numbers.
        for (int sheet = 1; sheet <= tmpl.SheetCount(); ++sheet)
            ends.push_back(WorkbookJournal::SheetEndOf(tmpl, sheet));
        Book = std::make_unique<TJournalledBook>();
        Book->Attach(BookPath(Sequence), std::move(ends));
        if (!PrepareSheets(false, error)) {
            Book.reset();
            return false;
        }
        RowIndex = std::max(Options.MonDataStartRow, 2) - 1;
    }
    // Journals of the folder's other summary workbooks, left by a copy that died, are merged meanwhile.
    RecoverSummaryJournals(Folder);
    return true;
}

// Skipped means there was nothing to do, Refused that there is no room for the row, Failed that
// saving did not succeed. The first full check comes before any cell is gathered.
TRecordOutcome TSummaryLog::WriteRow(int row, QString* error)
{
    row = std::max(row, 2);
    RowIndex = std::max(RowIndex, 2);
    // RowWritten lets one attempt through per cycle, and StartRow opens the way for the next. A
    // row number other than the current RowIndex is skipped.
    if (!Opened || row != RowIndex || MemberCount() + 2 > MaxColumns || RowWritten)
        return TRecordOutcome::Skipped;
    RowWritten = true;
    // With a limit of 1000 the last row written is 998. RolloverDue uses the same bound, so the
    // two must change together.
    if (row > ProgramRowLimit(Options) - 2) {
        if (error)
            *error = QStringLiteral("%1: the summary log is full at row %2; this row is not written")
                         .arg(QDir::toNativeSeparators(Files().value(0)))
                         .arg(row);
        return TRecordOutcome::Refused;
    }

    std::vector<TSummaryCells> cells;
    // One entry per member, in heading order. A member that is closed or handed in nothing for
    // this cycle counts as empty.
    for (const auto& member : Members)
        cells.push_back(member.Live() ? member.RowCells.value_or(TSummaryCells {}) : TSummaryCells {});
    const QString time = DateTimeToStr(RowTime);
    const QChar separator = Format == lfCsv ? QChar(',') : QChar('\t');
    TJournalEntry entry;
    bool full = false; // a sheet has no row left for this one
    for (int part = 0; part < SummaryPartCount; ++part) {
        if (!HasPart(part))
            continue;
        bool given = false;
        bool empty = false;
        double sum = 0;
        for (const TSummaryCells& device : cells) {
            given = given || device[part].has_value();
            empty = empty || !device[part].has_value();
            sum += device[part].value_or(0.0);
        }
        // Cells 1.5, 2.0 and 0 give the sum 3.5. With 1.5, 2.0 and an empty cell the sum is left
        // blank, and the line appears only when InsertEmptyRow is set.
        const bool complete = given && !empty;
        if (!complete && !Options.InsertEmptyRow)
            continue;
        if (Format == lfWorkbook) {
            QList<WorkbookCell> row { WorkbookCell::FromText(time) };
            for (const TSummaryCells& device : cells)
                row.append(device[part] ? WorkbookCell::FromNumber(*device[part]) : WorkbookCell());
            row.append(complete ? WorkbookCell::FromNumber(sum) : WorkbookCell());
            TPartSheet& sheet = Sheets[part];
            // The place comes from the sheet's own state, not from the row argument, since sheets
            // can fall behind each other. With 10 used rows the new one goes to 11, or to 10 when
            // row 10 holds the end mark, which then moves to 11.
            const int at = std::max(
                sheet.EndsWithEof ? sheet.UsedRows : sheet.UsedRows + 1, std::max(Options.MonDataStartRow, 2));
            if (at > Workbook::MaxRows) {
                full = true;
                continue;
            }
            entry.SetCells(part + 1, at, 1, row);
            sheet.UsedRows = std::max(sheet.UsedRows, at);
            sheet.EndsWithEof = false;
            // On the sheet's very last row the data stays without an end mark.
            if (Options.AppendEOFLine && at < Workbook::MaxRows) {
                entry.SetCells(part + 1, at + 1, 1, { WorkbookCell::FromText(EofText) });
                sheet.UsedRows = at + 1;
                sheet.EndsWithEof = true;
            }
        } else {
            QString line = QuoteCsvField(time, separator);
            for (const TSummaryCells& device : cells)
                line += separator + (device[part] ? QuoteCsvField(LogValueText(*device[part]), separator) : QString());
            line += separator + (complete ? QuoteCsvField(LogValueText(sum), separator) : QString());
            // Added to what is already pending, so lines from an earlier failed save go out first
            // and in order.
            TextFiles[part].Pending += line.toUtf8() + "\r\n";
        }
    }

    QString reason;
    bool saved = true;
    if (Format == lfWorkbook) {
        if (Book) {
            // The sheet state above has already moved on, so the entry is handed to the book
            // before saving is tried; a row the journal cannot take now is saved along with a
            // later one.
            Book->Append(entry);
            saved = Book->WriteJournal(reason);
            Book->MaybeMerge(false);
            // The row is safe in the journal, but the workbook file could not take it: told once.
            if (const QString failed = Book->UntoldMergeError(); !failed.isEmpty()) {
                reason = reason.isEmpty() ? failed : reason + '\n' + failed;
                saved = false;
            }
        }
        // Books from earlier logs get another try with every row. A failure here does not affect
        // the outcome of the current row.
        for (auto it = RetiredBooks.begin(); it != RetiredBooks.end();) {
            QString ignored;
            if ((*it)->WriteJournal(ignored)) {
                (*it)->Release();
                it = RetiredBooks.erase(it);
            } else {
                ++it;
            }
        }
    } else {
        saved = FlushText(reason);
    }
    // A failed save is reported ahead of a full sheet. Refused can also mean that the other sheets
    // did take the row.
    if (saved && full) {
        if (error)
            *error = QStringLiteral("%1: a sheet of the summary log is full; this row is not written in it")
                         .arg(QDir::toNativeSeparators(BookPath(Sequence)));
        return TRecordOutcome::Refused;
    }
    if (saved)
        return TRecordOutcome::Written;
    if (error)
        *error = reason;
    return TRecordOutcome::Failed;
}

// The values are kept with the member until StartRow clears them; a second call in the same cycle
// replaces the first.
void TSummaryLog::TakeRecordCells(const TLoggedForm* form, const TSummaryCells& cells)
{
    for (TMember& member : Members)
        if (member.Live() == form)
            member.RowCells = cells;
}

// Must come before the cycle's first TakeRecordCells, because it discards all cells collected so
// far.
void TSummaryLog::StartRow(const QDateTime& time)
{
    RowTime = time;
    RecordsWritten = 0;
    RowWritten = false;
    for (TMember& member : Members)
        member.RowCells.reset();
}

// Open devices give their present file name; a closed one keeps the name it had, so its column
// heading stays.
QStringList TSummaryLog::CurrentNames() const
{
    QStringList names = Names;
    for (std::size_t k = 0; k < Members.size() && k < std::size_t(names.size()); ++k) {
        if (const TLoggedForm* form = Members[k].Live()) {
            const TLoggingSettings s = form->LoggingSettings();
            names[qsizetype(k)] = CleanLogFileName(s.FileName, s.DefaultFileName);
        }
    }
    return names;
}

// Stays true after a renaming until Open or Choose takes over the new names, since nothing is
// updated here.
bool TSummaryLog::NamesChanged() const
{
    return Opened && CurrentNames() != Names;
}

bool TSummaryLog::RolloverDue() const
{
    return Opened && MemberCount() > 0 && RowIndex > ProgramRowLimit(Options) - 2;
}

// One file that cannot be saved does not stop the others; the result is true only when all of them
// went through, and the reasons are joined one per line.
bool TSummaryLog::FlushText(QString& error)
{
    QStringList errors;
    for (auto it = RetiredText.begin(); it != RetiredText.end();) {
        QString reason;
        if (FlushLogTextFile(**it, Folder, Options.AppendEOFLine, reason)) {
            it = RetiredText.erase(it);
        } else {
            errors.append(reason);
            ++it;
        }
    }
    for (int part = 0; part < SummaryPartCount; ++part) {
        if (!HasPart(part) || TextFiles[part].Path.isEmpty())
            continue;
        QString reason;
        if (!FlushLogTextFile(TextFiles[part], Folder, Options.AppendEOFLine, reason))
            errors.append(reason);
    }
    error = errors.join('\n');
    return errors.isEmpty();
}

// Members and Names survive, so the log can be opened again without a new Choose. A second call
// finds nothing left to save and returns true.
bool TSummaryLog::Close(QString* error)
{
    bool ok = true;
    QStringList errors;
    if (Opened && Format != lfWorkbook) {
        bool pending = !RetiredText.empty();
        for (const TLogTextFile& file : TextFiles)
            pending = pending || !file.Pending.isEmpty();
        QString reason;
        // This is the last try: text it cannot save is dropped below, so the result and the error
        // text are all the caller learns of it.
        if (pending && !FlushText(reason)) {
            ok = false;
            errors.append(reason);
        }
    }
    // Noted beforehand because finish empties the pointers; a run without workbooks then has no
    // merges to wait for.
    const bool books = Book || !RetiredBooks.empty();
    auto finish = [&](std::unique_ptr<TJournalledBook>& book) {
        QString reason;
        if (book && !book->WriteJournal(reason)) {
            ok = false;
            errors.append(reason);
        }
        book.reset(); // its journal is merged in the background
    };
    finish(Book);
    for (auto& book : RetiredBooks)
        finish(book);
    RetiredBooks.clear();
    if (books)
        WorkbookJournal::WaitForMergesAtStop();
    RetiredText.clear();
    TextFiles = {};
    Opened = false;
    if (!ok && error)
        *error = errors.join('\n');
    return ok;
}

void RecoverSummaryJournals(const QString& folder)
{
    if (folder.isEmpty())
        return;
    // "yyyymmdd.xls", "yyyymmdd.2.xls"
    static const QRegularExpression summaryBook(QStringLiteral("^\\d{8}(\\.\\d+)?\\.xls$"));
    for (const QString& book : WorkbookJournal::BooksWithJournals(folder, QString())) {
        // Only names made of a date and an optional number get this far, so journals of other
        // workbooks in the same folder are left alone.
        if (summaryBook.match(QFileInfo(book).fileName()).hasMatch())
            WorkbookJournal::MergeLeftJournals(book);
    }
}
