/*
 * Holds the rules the log formats share: which groups a device logs, how many columns and rows its
 * files take, when a set has run its time, how values and titles are spelled, and whether a
 * template can be used. Text templates pass the size and type check before they are opened and
 * split into lines. The writer base collects the groups that cannot be logged, each with its
 * reason, and joins those reasons into one error when no group is kept.
 */
#include "LogFiles.h"

#include "FormatSettings.h"
#include "TextLogWriter.h"
#include "WorkbookLogWriter.h"
#include "glbCsvText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

QString ItemGroupName(int group)
{
    // Indexed by TItemGroup, so the order must follow the enum; a group added there without a name
    // here would get an empty one.
    static const char* const Names[ItemGroupCount] = { "Real-Time", "Demand", "Energy", "Energy(TOU)", "PulseInput",
        "Counter", "AnalogInput", "THD", "VHS", "IHS", "VHS32", "IHS32", "PhaseAngle" };
    return group >= 0 && group < ItemGroupCount ? QString::fromLatin1(Names[group]) : QString();
}

TItemGroupFlags ItemGroupsFromLogItems(const std::array<bool, 11>& logItems)
{
    TItemGroupFlags groups {};
    groups[igRealTime] = logItems[0];
    groups[igDemand] = logItems[1];
    groups[igEnergy] = logItems[2];
    groups[igTouEnergy] = logItems[3];
    groups[igPulseInput] = logItems[4];
    groups[igCounter] = logItems[5];
    groups[igAnalogInput] = logItems[6];
    groups[igThd] = logItems[7];
    // Items and groups stop running in step here: item 8 feeds two groups and, together with item
    // 9, two more, so item 10 lands on group 12.
    groups[igVhs] = groups[igIhs] = logItems[8];
    groups[igVhs32] = groups[igIhs32] = logItems[8] && logItems[9];
    groups[igPhaseAngle] = logItems[10];
    return groups;
}

namespace {

TGroupWidths GroupWidths(const TLogGroupRecord& groups)
{
    TGroupWidths widths {};
    for (int group = 0; group < ItemGroupCount; ++group) {
        const TLogGroupValues& values = groups[group];
        // A counter row has a column per DI, whether it counts or is a state input.
        const bool counter = group == igCounter && !values.CounterFlags.isEmpty();
        widths[group] = static_cast<int>(counter ? values.CounterFlags.size() : values.Values.size());
    }
    return widths;
}

} // namespace

QList<TGroupWidths> RecordWidths(const TLogRecord& record)
{
    QList<TGroupWidths> widths { GroupWidths(record.Groups) };
    for (const TLogGroupRecord& user : record.Users)
        widths.append(GroupWidths(user));
    return widths;
}

int ProgramRowLimit(const TLogOptions& options)
{
    // Summed as long long so that a huge setting cannot overflow before the cap. The defaults give
    // 64800 + 2 + 1 = 64803 rows.
    const long long rows
        = static_cast<long long>(std::max(options.ExcelSheetMaxRow, 0)) + std::max(options.MonDataStartRow, 2) + 1;
    return static_cast<int>(std::min(rows, 65536LL));
}

int LogRowLimit(const TLogOptions& options, int intervalSeconds)
{
    int limit = ProgramRowLimit(options);
    // With the defaults this gives 64803 + 64800 = 129603 rows, which the overload with a file
    // format cuts to 65536 for a workbook.
    if (intervalSeconds == 1)
        limit += std::clamp(options.ExcelSheetMaxRow, 0, 65536);
    return limit;
}

int LogRowLimit(const TLogOptions& options, int intervalSeconds, int fileFormat)
{
    // A workbook sheet holds no more than 65,536 rows: the 1 s addition applies as far as they go.
    return fileFormat == lfWorkbook ? std::min(LogRowLimit(options, intervalSeconds), 65536)
                                    : LogRowLimit(options, intervalSeconds);
}

bool LogDurationElapsed(int durationIndex, const QDateTime& fileStart, const QDateTime& now)
{
    // Only the date counts, not the time of day: a set opened at 23:50 with index 2 (one day) is
    // over ten minutes later. For a week, a Wednesday start (day 3) adds 5 days and a Monday start
    // a full 7. For a month, the day is set to 1 first, so January 31 leads to February 1.
    const QDate start = fileStart.date();
    QDate boundary;
    if (durationIndex == 0)
        boundary = start.addDays(8 - start.dayOfWeek()); // the first Monday after the start
    else if (durationIndex == 1)
        boundary = QDate(start.year(), start.month(), 1).addMonths(1);
    else if (durationIndex >= 2 && durationIndex <= 46)
        boundary = start.addDays(durationIndex - 1);
    else
        return false;
    // At or after 00:00 of the boundary's day.
    return now.date() >= boundary;
}

QString QuoteCsvField(const QString& text, QChar separator)
{
    return separator == ',' ? CsvField(text) : text;
}

QString LogValueText(double value)
{
    return std::isfinite(value) ? FloatToStr(value) : QString();
}

bool SafeLogNamePart(const QString& part)
{
    // Both separators are refused on every platform. Dots inside a longer name, as in "a..b", are
    // allowed.
    return !part.isEmpty() && part != "." && part != ".." && !part.contains('/') && !part.contains('\\')
        && !part.contains(QChar(0));
}

QString InputColumnTitle(const TLogInputColumn& column, int columnName)
{
    if (column.Name.isEmpty())
        return QStringLiteral("Unused");
    if (columnName == 1 && !column.Unit.isEmpty())
        return column.Name + '(' + column.Unit + ')';
    return column.Name;
}

bool ShippedSetLacksGroup(const TLogOptions& options, const QString& templateName, int group)
{
    if (options.ShippedTemplateFolder.isEmpty() || templateName.isEmpty())
        return false;
    const QDir shipped(options.ShippedTemplateFolder);
    // A set with no shipped file at all is not the program's own, so nothing can be concluded
    // about the meter from it.
    if (shipped.entryList({ templateName + QStringLiteral(".*") }, QDir::Files).isEmpty())
        return false;
    // Either extension counts as having the group, whatever format the device logs in.
    const QString base = templateName + '.' + ItemGroupName(group);
    return !QFileInfo::exists(shipped.filePath(base + QStringLiteral(".txtt")))
        && !QFileInfo::exists(shipped.filePath(base + QStringLiteral(".csvt")));
}

std::unique_ptr<TLogWriter> MakeLogWriter(int fileFormat)
{
    if (fileFormat == lfText || fileFormat == lfCsv)
        return std::make_unique<TTextLogWriter>();
    if (fileFormat == lfWorkbook)
        return std::make_unique<TWorkbookLogWriter>();
    return nullptr;
}

namespace {

bool TemplateFails(const QString& path, const QString& reason, QString& error)
{
    // The result is always false, so that a caller can set the error and return in one statement.
    error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

bool TemplateTooLarge(const QString& path, qint64 limit, QString& error)
{
    return TemplateFails(path,
        QStringLiteral("the template is larger than %1 KB; a log template holds only header lines").arg(limit >> 10),
        error);
}

} // namespace

bool LogTemplateFits(const QString& path, qint64 limit, QString& error)
{
    const QFileInfo info(path);
    // Asked before isFile, which is false for a missing path too and would give the wrong reason.
    if (!info.exists())
        return TemplateFails(path, QStringLiteral("the template does not exist"), error);
    // A pipe or device would block the read or never end it.
    if (!info.isFile())
        return TemplateFails(path, QStringLiteral("the template is not a file"), error);
    if (info.size() > limit)
        return TemplateTooLarge(path, limit, error);
    return true;
}

bool ReadLogTemplate(const QString& path, QStringList& lines, QString& error)
{
    lines.clear();
    if (!LogTemplateFits(path, MaxTextTemplateSize, error))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return TemplateFails(path, file.errorString(), error);
    // No further than the limit, also when the file grew since it was looked at.
    const QByteArray bytes = file.read(MaxTextTemplateSize + 1);
    // The one byte read beyond the limit tells a full file from an oversized one: 1048576 bytes
    // pass, 1048577 do not.
    if (bytes.size() > MaxTextTemplateSize)
        return TemplateTooLarge(path, MaxTextTemplateSize, error);
    // Stateless makes a sequence cut off at the end of the file an error as well, instead of being
    // held back for a next call. The error flag means something only after the decoding; Latin-1
    // then accepts any byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    // "\r\n" must stand first, or each Windows line end would count as two breaks with an empty
    // line between them.
    static const QRegularExpression Breaks(QStringLiteral("\r\n|\r|\n"));
    lines = text.split(Breaks);
    // A final line break is no line of its own: "A\nB\n" gives two lines. Only one empty line is
    // dropped, and an empty file succeeds with no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

void TLogWriter::LeaveOut(int group, const QString& reason, bool templateLacksGroup)
{
    // The first reason given for a group stands; later ones are ignored, so each group is listed
    // once.
    for (const TLeftOutGroup& left : LeftOutGroups)
        if (left.Group == group)
            return;
    LeftOutGroups.append({ group, reason, templateLacksGroup });
}

bool TLogWriter::NothingLeft(bool anyKept, QString& error) const
{
    // A set with no group left out is no failure here, even if nothing was kept; `error` then
    // stays untouched.
    if (anyKept || LeftOutGroups.isEmpty())
        return false;
    QStringList reasons;
    for (const TLeftOutGroup& left : LeftOutGroups)
        reasons.append(left.Reason);
    error = reasons.join(QLatin1Char('\n'));
    return true;
}
